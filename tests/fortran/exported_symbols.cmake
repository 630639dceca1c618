# SPDX-License-Identifier: Apache-2.0
# Compares the names that the shared library exports with the expected list, one per line.
# cmake -DLIBRARY=<file> -DEXPECTED=<file> -DNM=<nm> -DOBJDUMP=<objdump> -P exported_symbols.cmake
if(LIBRARY MATCHES "\\.[dD][lL][lL]$")
  # A DLL lists its exports in the name pointer table that objdump -p prints.
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY}
                  OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  string(FIND "${table}" "[Ordinal/Name Pointer] Table" start)
  if(start LESS 0)
    message(FATAL_ERROR "no export table in ${LIBRARY}")
  endif()
  string(SUBSTRING "${table}" ${start} -1 table)
  string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]+" entries "${table}")
  list(TRANSFORM entries REPLACE "^\n\t\\[ *[0-9]+\\] " "")
else()
  execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                  OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  string(REGEX MATCHALL "[^\n]+" entries "${table}")
  list(TRANSFORM entries REPLACE "^.* " "")
endif()
if(failed)
  message(FATAL_ERROR "could not list the symbols of ${LIBRARY}")
endif()

file(STRINGS ${EXPECTED} expected)
list(SORT entries)
list(SORT expected)
if(NOT entries STREQUAL expected)
  set(extra ${entries})
  list(REMOVE_ITEM extra ${expected})
  set(missing ${expected})
  list(REMOVE_ITEM missing ${entries})
  message(FATAL_ERROR "exported symbols differ\n  not expected: ${extra}\n  missing: ${missing}")
endif()
