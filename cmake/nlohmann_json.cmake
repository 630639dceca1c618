# SPDX-License-Identifier: Apache-2.0
# nlohmann-json for the tool: the installed package natively; in a cross build, a copy of the
# host's headers (it is header-only), since the target has no package of its own and the
# host's include folder must not reach a cross compiler. Either way the target
# nlohmann_json::nlohmann_json exists.
if(TARGET nlohmann_json::nlohmann_json)
  return()
endif()
if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3.10 REQUIRED)
  return()
endif()

find_path(RP_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH DOC "Folder that holds nlohmann/json.hpp")
if(NOT RP_NLOHMANN_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
set(copy ${CMAKE_BINARY_DIR}/nlohmann_json/include)
file(COPY ${RP_NLOHMANN_JSON_INCLUDE}/nlohmann DESTINATION ${copy})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${copy})
