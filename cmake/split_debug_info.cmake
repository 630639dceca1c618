# SPDX-License-Identifier: Apache-2.0
# Moves the debug information of an installed binary into <binary>.debug beside it, strips the
# binary and links it to that file by name (.gnu_debuglink), as debuggers that read DWARF
# expect; the stripped binary is what callers load.
# cmake -DOBJCOPY=<objcopy> -DSTRIP=<strip> -DBINARY=<file> -P split_debug_info.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(dir ${BINARY} DIRECTORY)
get_filename_component(name ${BINARY} NAME)
execute_process(COMMAND ${OBJCOPY} --only-keep-debug ${name} ${name}.debug
  COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${dir})
execute_process(COMMAND ${STRIP} --strip-all ${name}
  COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${dir})
execute_process(COMMAND ${OBJCOPY} --add-gnu-debuglink=${name}.debug ${name}
  COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${dir})
