# SPDX-License-Identifier: Apache-2.0
# Cross build for 64-bit Windows with clang for MinGW and lld, which write the debug
# information as CodeView into PDB files beside the binaries, for the Visual Studio debugger
# (GCC writes DWARF only). The rest is the mingw-w64 toolchain's: its headers, libraries and
# C++ library, gfortran for the Fortran programs, windres, and Wine for the tests.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)

set(RP_MINGW_GCC_DIR /usr/lib/gcc/${RP_MINGW_PREFIX}/12-posix)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${RP_MINGW_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${RP_MINGW_PREFIX})
# Debug information in both forms: CodeView for the PDB, DWARF for the .debug files of gdb.
# The flags reach the link line too, where they are unused.
set(CMAKE_C_FLAGS_INIT "-gcodeview -gdwarf -Wno-unused-command-line-argument")
set(CMAKE_CXX_FLAGS_INIT "-gcodeview -gdwarf -Wno-unused-command-line-argument \
-isystem ${RP_MINGW_GCC_DIR}/include/c++ -isystem ${RP_MINGW_GCC_DIR}/include/c++/${RP_MINGW_PREFIX}")
# lld writes <binary>.pdb (an empty --pdb= names it after the binary). The runtimes are linked
# in statically, as with GCC, whose driver adds the POSIX threads library that clang's does not.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -fuse-ld=lld -L${RP_MINGW_GCC_DIR} -Wl,--pdb=")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -fuse-ld=lld -L${RP_MINGW_GCC_DIR} -Wl,--pdb=")
set(CMAKE_C_STANDARD_LIBRARIES "-lpthread -lkernel32 -luser32 -ladvapi32" CACHE STRING
  "Libraries of every C program")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lstdc++ -lpthread -lkernel32 -luser32 -ladvapi32" CACHE STRING
  "Libraries of every C++ program")
# The installed binaries are split and stripped by the mingw-w64 tools, which leave the PDB's
# record in place.
set(CMAKE_OBJCOPY ${RP_MINGW_PREFIX}-objcopy)
set(CMAKE_STRIP ${RP_MINGW_PREFIX}-strip)
set(RP_WINDOWS_PDB ON)
