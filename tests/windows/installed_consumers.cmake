# SPDX-License-Identifier: Apache-2.0
# The consumer project of the installed Windows tree, built with CMake's find_package as a
# Visual Studio user builds it (the Microsoft ABI: clang, lld-link and the UCRT) and as a MinGW
# user does, each checked to link the import library of its kind, and each program run.
#   -DBUILD_DIR=<build> -DWORK=<scratch> -DEMULATOR=<|-list> -DEXPECTED_DUMP=<geometry.dump>
#   -DMSVC_TOOLCHAIN=<msvc_abi_toolchain.cmake> -DMINGW_TOOLCHAIN=<mingw-w64-x86_64.cmake>
#   -DSTART=<consumer_start.c> -DMSVC_CC=<clang> -DRUN_PROGRAM=<run_program.cmake>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
set(consumer ${prefix}/share/doc/reposit_int/examples/consumer)
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_checked.cmake)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# build_consumer(<name> <import library> <configure arguments>...): configures and builds the
# consumer in WORK/<name>, and fails unless its programs link <import library>.
function(build_consumer name import_library)
  run(${CMAKE_COMMAND} -S ${consumer} -B ${WORK}/${name} -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_BUILD_TYPE=Release ${ARGN})
  run(${CMAKE_COMMAND} --build ${WORK}/${name})
  # Each program's link command, with the response file of its libraries where there is one.
  file(GLOB link_commands ${WORK}/${name}/CMakeFiles/*.dir/link.txt)
  foreach(link_command IN LISTS link_commands)
    get_filename_component(target_dir ${link_command} DIRECTORY)
    file(READ ${link_command} line)
    if(EXISTS ${target_dir}/linkLibs.rsp)
      file(READ ${target_dir}/linkLibs.rsp libraries)
      string(APPEND line " ${libraries}")
    endif()
    string(FIND "${line}" "/lib/${import_library}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the ${name} consumer does not link lib/${import_library}:\n${line}")
    endif()
  endforeach()
endfunction()

# run_consumer(<name> <program>): runs it beside the DLL; its dump must be the expected one.
function(run_consumer name program)
  set(run_dir ${WORK}/run-${name}-${program})
  file(MAKE_DIRECTORY ${run_dir})
  file(COPY ${prefix}/bin/reposit_int.dll ${WORK}/${name}/${program}.exe DESTINATION ${run_dir})
  run(${CMAKE_COMMAND} -DPROGRAM=${run_dir}/${program}.exe -DEXIT=0 -DEMULATOR=${EMULATOR}
      -DWORKDIR=${run_dir} -DENV=REPOSIT_EXAMPLES=${consumer}/..
      "-DSTDOUT_HAS=displacement 0.0005 m3, bore 0.086 m, stroke 0.086 m"
      -DOUT_FILE=${run_dir}/geometry.dump -DOUT_EXPECTED=${EXPECTED_DUMP} -P ${RUN_PROGRAM})
endfunction()

# Visual Studio style: C only, since no Microsoft C++ library or Fortran compiler is at hand.
set(start ${WORK}/consumer_start.obj)
run(${MSVC_CC} --target=x86_64-pc-windows-msvc -c ${START} -o ${start})
build_consumer(msvc reposit_int.lib -DCMAKE_TOOLCHAIN_FILE=${MSVC_TOOLCHAIN} -DCMAKE_C_COMPILER=${MSVC_CC}
  -DWITH_CXX=OFF -DWITH_FORTRAN=OFF
  "-DCMAKE_C_STANDARD_LIBRARIES=${start} /usr/x86_64-w64-mingw32/lib/libucrt.a /usr/x86_64-w64-mingw32/lib/libkernel32.a")
run_consumer(msvc geometry_c)

# MinGW: C, C++ and Fortran. The cross toolchain looks for packages under its own root only,
# so the package is named by its folder.
build_consumer(mingw libreposit_int.dll.a -DCMAKE_TOOLCHAIN_FILE=${MINGW_TOOLCHAIN}
  -Dreposit_int_DIR=${prefix}/lib/cmake/reposit_int -DCMAKE_CROSSCOMPILING_EMULATOR=echo)
foreach(program geometry_c geometry_cpp geometry_fortran)
  run_consumer(mingw ${program})
endforeach()
