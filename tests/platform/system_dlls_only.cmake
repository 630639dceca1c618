# SPDX-License-Identifier: Apache-2.0
# Fails unless every DLL that the Windows binaries import is a system DLL of Windows or the
# library's own DLL: nothing of the compiler's runtime may need to lie beside them.
# cmake -DOBJDUMP=<objdump> -DBINARIES=<file>|<file>... -DLIBRARY=<dll name> -P system_dlls_only.cmake
cmake_minimum_required(VERSION 3.25)
set(system_dlls kernel32.dll msvcrt.dll ntdll.dll advapi32.dll user32.dll ucrtbase.dll)
string(TOLOWER "${LIBRARY}" library)
string(REPLACE "|" ";" binaries "${BINARIES}")
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${OBJDUMP} -p ${binary} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not read the import table of ${binary}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${table}")
  list(TRANSFORM imports REPLACE "^DLL Name: " "")
  foreach(dll IN LISTS imports)
    string(TOLOWER "${dll}" name)
    if(NOT name IN_LIST system_dlls AND NOT name STREQUAL library
       AND NOT name MATCHES "^api-ms-win-")
      list(APPEND foreign "${dll} (imported by ${binary})")
    endif()
  endforeach()
  message(STATUS "${binary}: ${imports}")
endforeach()
if(foreign)
  list(JOIN foreign "\n  " foreign)
  message(FATAL_ERROR "DLLs that are not part of Windows:\n  ${foreign}")
endif()
