# SPDX-License-Identifier: Apache-2.0
# rp_program_test(<test name> PROGRAM <target or path> EXIT <code> [ARGS <args>...]
#   [ENV <NAME=VALUE>...] [WORKDIR <dir>] [STDIN_FILE f] [STDOUT_FILE f] [STDERR_FILE f]
#   [STDOUT_HAS t] [STDERR_HAS t] [OUT_FILE f... OUT_EXPECTED f...])
# Runs the program (through the cross-compiling emulator, if any) and checks its exit code
# and output with run_program.cmake.
function(rp_program_test name)
  cmake_parse_arguments(T ""
    "PROGRAM;EXIT;WORKDIR;STDIN_FILE;STDOUT_FILE;STDERR_FILE;STDOUT_HAS;STDERR_HAS"
    "ARGS;ENV;OUT_FILE;OUT_EXPECTED" ${ARGN})
  if(NOT T_WORKDIR)
    set(T_WORKDIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  # Lists travel to the script joined by "|": add_test would split them at ";".
  string(REPLACE ";" "|" arguments "${T_ARGS}")
  string(REPLACE ";" "|" environment "${T_ENV}")
  set(program ${T_PROGRAM})
  if(TARGET ${T_PROGRAM})
    set(program $<TARGET_FILE:${T_PROGRAM}>)
  endif()
  set(defines -DPROGRAM=${program} "-DARGS=${arguments}" -DEXIT=${T_EXIT}
      "-DEMULATOR=${RP_TEST_EMULATOR}" "-DENV=${environment}" -DWORKDIR=${T_WORKDIR})
  foreach(key STDIN_FILE STDOUT_FILE STDERR_FILE STDOUT_HAS STDERR_HAS OUT_FILE OUT_EXPECTED)
    if(DEFINED T_${key})
      string(REPLACE ";" "|" value "${T_${key}}")
      list(APPEND defines "-D${key}=${value}")
    endif()
  endforeach()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} ${defines} -P ${RP_TEST_SUPPORT_DIR}/run_program.cmake)
  rp_apply_test_properties(${name})
endfunction()
