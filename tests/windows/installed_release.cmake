# SPDX-License-Identifier: Apache-2.0
# Installs the Windows build into a fresh prefix and checks what a Windows user receives:
# every file of the release, stripped binaries with their debug files linked by name, the
# version resources and the tool's manifest, and a Fortran program that gfortran -static
# links against the installed reposit_int.lib and that runs as the shipped example does.
#   -DBUILD_DIR=<build> -DWORK=<scratch> -DVERSION=<x.y.z> -DOBJDUMP=<objdump>
#   -DFORTRAN_COMPILER=<gfortran> -DEMULATOR=<|-list> -DEXPECTED=<tests/examples>
#   -DRUN_PROGRAM=<run_program.cmake> -DSYSTEM_DLLS_ONLY=<system_dlls_only.cmake> [-DPDB=ON]
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)

include(${CMAKE_CURRENT_LIST_DIR}/../support/run_checked.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(doc share/doc/reposit_int)
foreach(file README.txt LICENSE ${doc}/LICENSE ${doc}/examples/consumer/CMakeLists.txt
             include/reposit_int/reposit_int.hpp
             bin/reposit_int.dll bin/reposit_int.dll.debug bin/reposit.exe bin/reposit.exe.debug
             lib/reposit_int.lib lib/reposit_int.def lib/libreposit_int.dll.a
             lib/cmake/reposit_int/reposit_intConfig.cmake lib/pkgconfig/reposit_int.pc
             include/reposit_int/reposit_int.h include/reposit_int/reposit_int.f90
             ${doc}/README.md ${doc}/examples/engine.def ${doc}/examples/c/engine_example.c
             ${doc}/examples/fortran/engine_example.f90)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the release lacks ${file}")
  endif()
endforeach()

# section_names(<binary> <result>): the names of its sections.
function(section_names binary result)
  execute_process(COMMAND ${OBJDUMP} -h ${binary} OUTPUT_VARIABLE table COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "\n +[0-9]+ [^ ]+" names "${table}")
  list(TRANSFORM names REPLACE "^\n +[0-9]+ " "")
  set(${result} ${names} PARENT_SCOPE)
endfunction()

# utf16(<text> <result>): the hex digits of <text> in UTF-16LE, as a resource holds it.
function(utf16 text result)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
  set(${result} ${hex} PARENT_SCOPE)
endfunction()

# expect_bytes(<file> <hex> <what>)
function(expect_bytes file hex what)
  file(READ ${file} contents HEX)
  string(FIND "${contents}" "${hex}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} lacks ${what}")
  endif()
endfunction()

utf16("ProductVersion" product_version)
utf16("${VERSION}" version)
foreach(binary reposit_int.dll reposit.exe)
  section_names(${prefix}/bin/${binary} sections)
  section_names(${prefix}/bin/${binary}.debug debug_sections)
  if(".debug_info" IN_LIST sections OR NOT ".gnu_debuglink" IN_LIST sections)
    message(FATAL_ERROR "${binary} is not stripped and linked to its debug file: ${sections}")
  endif()
  if(NOT ".debug_info" IN_LIST debug_sections)
    message(FATAL_ERROR "${binary}.debug holds no debug information: ${debug_sections}")
  endif()
  # A PDB beside the binary, which names it in its debug directory.
  if(PDB)
    get_filename_component(base ${binary} NAME_WLE)
    execute_process(COMMAND ${OBJDUMP} -p ${prefix}/bin/${binary} OUTPUT_VARIABLE headers
      COMMAND_ERROR_IS_FATAL ANY)
    if(NOT EXISTS ${prefix}/bin/${base}.pdb OR NOT headers MATCHES "format RSDS [^\n]*${base}\\.pdb")
      message(FATAL_ERROR "${binary} has no PDB beside it, or does not name it")
    endif()
  endif()
  expect_bytes(${prefix}/bin/${binary} "${product_version}" "a version resource")
  expect_bytes(${prefix}/bin/${binary} "${version}" "the version ${VERSION}")
endforeach()
string(HEX "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8"
       utf8_code_page)
expect_bytes(${prefix}/bin/reposit.exe "${utf8_code_page}" "the UTF-8 code page manifest")

# gfortran -static finds reposit_int.lib for -lreposit_int; the program runs beside the DLL.
set(run ${WORK}/run)
file(MAKE_DIRECTORY ${run})
file(COPY ${prefix}/bin/reposit_int.dll DESTINATION ${run})
execute_process(COMMAND ${FORTRAN_COMPILER} -static ${prefix}/include/reposit_int/reposit_int.f90
    ${prefix}/${doc}/examples/fortran/engine_example.f90 -L${prefix}/lib -lreposit_int
    -o ${run}/engine_fortran.exe -Wl,--trace
  WORKING_DIRECTORY ${run} OUTPUT_VARIABLE trace ERROR_VARIABLE trace COMMAND_ERROR_IS_FATAL ANY)
if(NOT trace MATCHES "lib/reposit_int\\.lib")
  message(FATAL_ERROR "-lreposit_int did not link reposit_int.lib:\n${trace}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${OBJDUMP} -DBINARIES=${run}/engine_fortran.exe
  -DLIBRARY=reposit_int.dll -P ${SYSTEM_DLLS_ONLY} COMMAND_ERROR_IS_FATAL ANY)
run(${CMAKE_COMMAND} -DPROGRAM=${run}/engine_fortran.exe -DEXIT=0 -DEMULATOR=${EMULATOR}
    -DWORKDIR=${run} -DENV=REPOSIT_EXAMPLES=${prefix}/${doc}/examples
    -DSTDOUT_FILE=${EXPECTED}/fortran_engine.stdout
    "-DOUT_FILE=${run}/engine_fortran.dump|${run}/engine_fortran.messages"
    "-DOUT_EXPECTED=${EXPECTED}/engine_fortran.dump|${EXPECTED}/engine_fortran.messages"
    -P ${RUN_PROGRAM})
