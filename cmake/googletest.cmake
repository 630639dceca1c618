# SPDX-License-Identifier: Apache-2.0
# GoogleTest for the tests: the installed package natively; in a cross build, built from the
# source tree that Debian's libgtest-dev ships, since the target has no package of its own.
# Either way the targets GTest::gtest and GTest::gtest_main exist.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  return()
endif()

set(RP_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree for cross builds")
set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "Use the shared C runtime in GoogleTest" FORCE)
add_subdirectory(${RP_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest brings its own warning flags; ours (and -Werror) are for our code only.
set_target_properties(gtest gtest_main gmock gmock_main PROPERTIES COMPILE_OPTIONS "")
