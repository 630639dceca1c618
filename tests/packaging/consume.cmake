# SPDX-License-Identifier: Apache-2.0
# Installs the build tree into a fresh prefix, then builds and runs an outside consumer
# against it twice: through find_package and through pkg-config.
#   -DBUILD_DIR=<project build> -DWORK=<scratch dir> -DSOURCE=<consumer sources>
#   -DC_COMPILER=<cc> [-DFORTRAN_COMPILER=<gfortran>]
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run_checked.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# find_package
set(with_fortran OFF)
if(FORTRAN_COMPILER)
  set(with_fortran ON)
endif()
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/cmake-build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_Fortran_COMPILER=${FORTRAN_COMPILER}
    -DWITH_FORTRAN=${with_fortran})
run(${CMAKE_COMMAND} --build ${WORK}/cmake-build)
run(${CMAKE_COMMAND} -E chdir ${WORK} ${WORK}/cmake-build/consumer ${SOURCE}/shapes.def
    ${WORK}/cmake.dump)
file(READ ${WORK}/cmake.dump dump)
if(NOT dump MATCHES "Template Shape\n Object Shape\n  Real area")
  message(FATAL_ERROR "unexpected dump through find_package:\n${dump}")
endif()

# expect_same_dump(<dump file> <how it was made>)
function(expect_same_dump file how)
  file(READ ${file} other)
  if(NOT other STREQUAL dump)
    message(FATAL_ERROR "${how} dumped another file than the C consumer:\n${other}")
  endif()
endfunction()

if(with_fortran)
  run(${CMAKE_COMMAND} -E chdir ${WORK} ${WORK}/cmake-build/consumer_fortran
      ${SOURCE}/shapes.def ${WORK}/cmake-fortran.dump)
  expect_same_dump(${WORK}/cmake-fortran.dump "the Fortran consumer (find_package)")
endif()

# pkg-config
find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs reposit_int
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know reposit_int")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
file(READ ${prefix}/lib/pkgconfig/reposit_int.pc pc)
if(NOT pc MATCHES "\nLicense: Apache-2.0\n")
  message(FATAL_ERROR "reposit_int.pc names no licence:\n${pc}")
endif()
run(${C_COMPILER} ${SOURCE}/consumer.c ${flags} -o ${WORK}/pkg-consumer)
set(ENV{LD_LIBRARY_PATH} ${prefix}/lib)
run(${CMAKE_COMMAND} -E chdir ${WORK} ${WORK}/pkg-consumer ${SOURCE}/shapes.def ${WORK}/pkg.dump)
expect_same_dump(${WORK}/pkg.dump "the C consumer (pkg-config)")

if(with_fortran)
  file(MAKE_DIRECTORY ${WORK}/pkg-fortran)
  run(${CMAKE_COMMAND} -E chdir ${WORK}/pkg-fortran ${FORTRAN_COMPILER}
      ${prefix}/include/reposit_int/reposit_int.f90 ${SOURCE}/consumer.f90 ${flags}
      -o ${WORK}/pkg-consumer-fortran)
  run(${CMAKE_COMMAND} -E chdir ${WORK} ${WORK}/pkg-consumer-fortran ${SOURCE}/shapes.def
      ${WORK}/pkg-fortran.dump)
  expect_same_dump(${WORK}/pkg-fortran.dump "the Fortran consumer (pkg-config)")
endif()
