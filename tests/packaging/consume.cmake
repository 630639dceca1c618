# Installs the build tree into a fresh prefix, then builds and runs an outside consumer
# against it twice: through find_package and through pkg-config.
#   -DBUILD_DIR=<project build> -DWORK=<scratch dir> -DSOURCE=<consumer sources>
#   -DC_COMPILER=<cc>
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "failed (${code}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# find_package
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/cmake-build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER})
run(${CMAKE_COMMAND} --build ${WORK}/cmake-build)
run(${CMAKE_COMMAND} -E chdir ${WORK} ${WORK}/cmake-build/consumer ${SOURCE}/shapes.def
    ${WORK}/cmake.dump)
file(READ ${WORK}/cmake.dump dump)
if(NOT dump MATCHES "Template Shape\n Object Shape\n  Real area")
  message(FATAL_ERROR "unexpected dump through find_package:\n${dump}")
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
run(${C_COMPILER} ${SOURCE}/consumer.c ${flags} -o ${WORK}/pkg-consumer)
set(ENV{LD_LIBRARY_PATH} ${prefix}/lib)
run(${CMAKE_COMMAND} -E chdir ${WORK} ${WORK}/pkg-consumer ${SOURCE}/shapes.def ${WORK}/pkg.dump)
file(READ ${WORK}/pkg.dump pkg_dump)
if(NOT pkg_dump STREQUAL dump)
  message(FATAL_ERROR "the two consumers dumped different files")
endif()
