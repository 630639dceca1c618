# SPDX-License-Identifier: Apache-2.0
# The include rules of one folder of the library, as the folder's CMakeLists.txt states them
# in its opening comment:
#   # May include: <folder or folder/file>...    what its sources may include besides the
#                                                 public header (its own folder named too)
#   # Reach index/ from: <file>...               where only these of its sources may include
#                                                 the side indexes
# Every quoted include must name a file that exists and that the rule allows; outside core,
# no source makes a memory counter current.
# cmake -DLIBRARY=<reposit_int folder> -DFOLDER=<name> -P includes.cmake
cmake_minimum_required(VERSION 3.25)
set(rules_file ${LIBRARY}/${FOLDER}/CMakeLists.txt)
file(STRINGS ${rules_file} may REGEX "^# May include: ")
if(NOT may)
  message(FATAL_ERROR "${rules_file} states no rule (# May include: ...)")
endif()
string(REGEX REPLACE "^# May include: " "" may "${may}")
separate_arguments(allowed UNIX_COMMAND "${may}")
file(STRINGS ${rules_file} reach REGEX "^# Reach index/ from: ")
set(index_reachers)
if(reach)
  string(REGEX REPLACE "^# Reach index/ from: " "" reach "${reach}")
  separate_arguments(index_reachers UNIX_COMMAND "${reach}")
endif()

file(GLOB sources RELATIVE ${LIBRARY}/${FOLDER} ${LIBRARY}/${FOLDER}/*.cpp ${LIBRARY}/${FOLDER}/*.h)
foreach(source ${sources})
  file(STRINGS ${LIBRARY}/${FOLDER}/${source} includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    # The public surface stands above every layer and below none: all may include it.
    if(header STREQUAL "reposit_int/reposit_int.h" OR header STREQUAL "reposit_int_version.h")
      continue()
    endif()
    if(NOT EXISTS ${LIBRARY}/${header})
      list(APPEND broken "${FOLDER}/${source} includes ${header}, which is no file of the library")
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" header_folder "${header}")
    if(NOT header_folder IN_LIST allowed AND NOT header IN_LIST allowed)
      list(APPEND broken "${FOLDER}/${source} includes ${header}")
    elseif(header_folder STREQUAL "index" AND reach AND NOT source IN_LIST index_reachers)
      list(APPEND broken "${FOLDER}/${source} reaches the indexes (${header})")
    endif()
  endforeach()
endforeach()
# Core's edits keep their own books: no other folder makes a memory counter current.
if(NOT FOLDER STREQUAL "core")
  foreach(source ${sources})
    file(STRINGS ${LIBRARY}/${FOLDER}/${source} bookkeeping
         REGEX "make_current|current_in_scope|keep_books|current_counter")
    if(bookkeeping)
      list(APPEND broken "${FOLDER}/${source} makes a memory counter current")
    endif()
  endforeach()
endif()
if(broken)
  list(JOIN broken "\n  " lines)
  message(FATAL_ERROR "${FOLDER}/ breaks the include rules of ${rules_file}:\n  ${lines}")
endif()
