# SPDX-License-Identifier: Apache-2.0
# Installs the build tree into a fresh prefix, checks its licence, then builds and runs outside
# consumers against it: the installed consumer project through find_package, and a program
# of its own here through pkg-config.
#   -DBUILD_DIR=<project build> -DWORK=<scratch dir> -DSOURCE=<pkg-config consumer sources>
#   -DEXPECTED_GEOMETRY_DUMP=<file> -DRUN_PROGRAM=<run_program.cmake> -DC_COMPILER=<cc>
#   -DCXX_COMPILER=<c++> -DVSIX=<the .vsix that the install takes if packed>
#   [-DFORTRAN_COMPILER=<gfortran>]
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run_checked.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(doc ${prefix}/share/doc/reposit_int)

# The licence beside the documentation, named by both packages.
file(READ ${prefix}/lib/cmake/reposit_int/reposit_intConfig.cmake config)
if(NOT EXISTS ${doc}/LICENSE OR NOT config MATCHES "reposit_int_LICENSE \"Apache-2.0\"")
  message(FATAL_ERROR "the licence is not installed in ${doc}, or the CMake package names none")
endif()
file(READ ${prefix}/lib/pkgconfig/reposit_int.pc pc)
if(NOT pc MATCHES "\nLicense: Apache-2.0\n")
  message(FATAL_ERROR "reposit_int.pc names no licence:\n${pc}")
endif()

# The editor files where docs/editors.md says, the .vsix among them when it was packed.
set(editors ${prefix}/share/reposit_int/editors)
set(editor_files neovim/reposit.lua emacs/reposit-mode.el)
if(EXISTS ${VSIX})
  cmake_path(GET VSIX FILENAME vsix_name)
  list(APPEND editor_files ${vsix_name})
endif()
foreach(file IN LISTS editor_files)
  if(NOT EXISTS ${editors}/${file})
    message(FATAL_ERROR "${file} is not installed in ${editors}")
  endif()
endforeach()

# The C++ header stands alone in C++17, from the installed tree.
file(WRITE ${WORK}/header_alone.cpp "#include <reposit_int/reposit_int.hpp>\n")
run(${CXX_COMPILER} -std=c++17 -Wall -Wextra -Wpedantic -Werror -fsyntax-only
    -I${prefix}/include ${WORK}/header_alone.cpp)

# find_package: the consumer project as installed, each of its programs run in a folder of
# its own; every one stores the same values and leaves the same dump.
set(with_fortran OFF)
if(FORTRAN_COMPILER)
  set(with_fortran ON)
endif()
run(${CMAKE_COMMAND} -S ${doc}/examples/consumer -B ${WORK}/cmake-build
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_Fortran_COMPILER=${FORTRAN_COMPILER}
    -DCMAKE_CXX_STANDARD=17 -DCMAKE_CXX_EXTENSIONS=OFF -DWITH_FORTRAN=${with_fortran})
run(${CMAKE_COMMAND} --build ${WORK}/cmake-build)
set(programs geometry_c geometry_cpp)
if(with_fortran)
  list(APPEND programs geometry_fortran)
endif()
# run_geometry(<program> <folder> [-DENV=...]): runs a consumer program in the folder, where
# it must print the geometry and leave the expected dump.
function(run_geometry program run_dir)
  run(${CMAKE_COMMAND} -DPROGRAM=${WORK}/cmake-build/${program} -DEXIT=0 -DWORKDIR=${run_dir}
      ${ARGN} "-DSTDOUT_HAS=displacement 0.0005 m3, bore 0.086 m, stroke 0.086 m"
      -DOUT_FILE=${run_dir}/geometry.dump -DOUT_EXPECTED=${EXPECTED_GEOMETRY_DUMP}
      -P ${RUN_PROGRAM})
endfunction()
foreach(program IN LISTS programs)
  file(MAKE_DIRECTORY ${WORK}/run-${program})
  run_geometry(${program} ${WORK}/run-${program} -DENV=REPOSIT_EXAMPLES=${doc}/examples)
endforeach()
# Without the variable, a program run in the build folder reads the copy of engine.def there.
unset(ENV{REPOSIT_EXAMPLES})
run_geometry(geometry_c ${WORK}/cmake-build)

# pkg-config
find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs reposit_int
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know reposit_int")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${C_COMPILER} ${SOURCE}/consumer.c ${flags} -o ${WORK}/pkg-consumer)
set(ENV{LD_LIBRARY_PATH} ${prefix}/lib)
run(${CMAKE_COMMAND} -E chdir ${WORK} ${WORK}/pkg-consumer ${SOURCE}/shapes.def ${WORK}/pkg.dump)
file(READ ${WORK}/pkg.dump dump)
if(NOT dump MATCHES "Template Shape\n Object Shape\n  Real area")
  message(FATAL_ERROR "unexpected dump through pkg-config:\n${dump}")
endif()

if(with_fortran)
  file(MAKE_DIRECTORY ${WORK}/pkg-fortran)
  run(${CMAKE_COMMAND} -E chdir ${WORK}/pkg-fortran ${FORTRAN_COMPILER}
      ${prefix}/include/reposit_int/reposit_int.f90 ${SOURCE}/consumer.f90 ${flags}
      -o ${WORK}/pkg-consumer-fortran)
  run(${CMAKE_COMMAND} -E chdir ${WORK} ${WORK}/pkg-consumer-fortran ${SOURCE}/shapes.def
      ${WORK}/pkg-fortran.dump)
  file(READ ${WORK}/pkg-fortran.dump fortran_dump)
  if(NOT fortran_dump STREQUAL dump)
    message(FATAL_ERROR "the Fortran consumer dumped another file than the C one:\n${fortran_dump}")
  endif()
endif()
