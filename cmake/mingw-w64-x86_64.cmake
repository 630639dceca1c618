# SPDX-License-Identifier: Apache-2.0
# Cross build for 64-bit Windows with mingw-w64; test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix flavour: GoogleTest needs the POSIX thread model.
set(RP_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RP_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RP_MINGW_PREFIX}-g++-posix)
set(CMAKE_Fortran_COMPILER ${RP_MINGW_PREFIX}-gfortran-posix)
set(CMAKE_RC_COMPILER ${RP_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${RP_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${RP_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime (libgcc, libstdc++, libgfortran, winpthread) goes into each
# program and into the DLL, so nothing but system DLLs has to lie beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)

# Wine runs quietly in a prefix of its own inside the build tree, created on first use.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(RP_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "Wine prefix of the tests")
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all WINEPREFIX=${RP_WINEPREFIX} wine
      CACHE STRING "Runs the Windows test programs")
endif()
