# SPDX-License-Identifier: Apache-2.0
# Fails naming every source file of the project whose first lines carry no licence identifier:
#   cmake -DSOURCE_DIR=<project> -P spdx_lines.cmake
# Sources are the programs, scripts and build files in any language the project writes; data
# (definition files, golden files, fuzz corpora) and documentation carry none.
set(identifier "SPDX-License-Identifier: Apache-2.0")
set(folders reposit_int tools tests bench fuzz examples cmake python editors script .ci)
set(patterns *.c *.h *.cpp *.hpp *.f90 *.cmake *.py *.sh *.js *.ts *.mjs *.html *.in *.map
             CMakeLists.txt)

set(sources ${SOURCE_DIR}/CMakeLists.txt)
foreach(folder IN LISTS folders)
  set(globs)
  foreach(pattern IN LISTS patterns)
    list(APPEND globs ${SOURCE_DIR}/${folder}/${pattern})
  endforeach()
  file(GLOB_RECURSE found ${globs})
  list(APPEND sources ${found})
endforeach()
# Scripts without a suffix: the files directly in the script folders whose names have no dot.
file(GLOB scripts ${SOURCE_DIR}/.ci/* ${SOURCE_DIR}/script/*)
list(FILTER scripts INCLUDE REGEX "/[^/.]+$")
list(APPEND sources ${scripts})
# What others' tools make inside the tree: installed npm packages, Python caches and builds.
list(FILTER sources EXCLUDE REGEX "/(node_modules|__pycache__|[^/]*\\.egg-info|fuzz/corpus)/")
list(REMOVE_DUPLICATES sources)

set(missing)
foreach(source IN LISTS sources)
  if(IS_DIRECTORY ${source})
    continue()
  endif()
  # A shebang or an XML declaration comes first; the identifier follows within three lines.
  file(STRINGS ${source} head LIMIT_COUNT 3)
  string(FIND "${head}" "${identifier}" at)
  if(at EQUAL -1)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    list(APPEND missing ${name})
  endif()
endforeach()

list(LENGTH sources checked)
if(missing)
  list(JOIN missing "\n  " names)
  message(FATAL_ERROR "no \"${identifier}\" line at the top of:\n  ${names}")
endif()
message(STATUS "${checked} sources carry \"${identifier}\"")
