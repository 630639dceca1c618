# SPDX-License-Identifier: Apache-2.0
# Windows test programs under Wine. Before CTest lists or runs the tests, it starts one
# persistent wineserver that serves the test discovery and every test of the run: a test
# program that had to start a server of its own would wait for Wine's helper processes,
# which hold its output pipe until that server ends.
if(NOT CMAKE_CROSSCOMPILING OR NOT RP_WINEPREFIX)
  return()
endif()

set(rp_wine_start ${CMAKE_CURRENT_BINARY_DIR}/wine_server.cmake)
file(WRITE ${rp_wine_start}
  "execute_process(COMMAND env WINEDEBUG=-all \"WINEPREFIX=${RP_WINEPREFIX}\"\n"
  "  sh \"${PROJECT_SOURCE_DIR}/cmake/wine_server.sh\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${rp_wine_start})
