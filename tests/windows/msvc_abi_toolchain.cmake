# SPDX-License-Identifier: Apache-2.0
# A Visual Studio style consumer's toolchain without Visual Studio: clang for the Microsoft ABI
# and lld-link, the Universal C Runtime through mingw-w64's headers and import library. There
# is no C runtime start-up: the consumer passes an entry object of its own in
# CMAKE_C_STANDARD_LIBRARIES, and the compiler checks only compile.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_C_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_C_FLAGS_INIT "-D_UCRT -isystem /usr/x86_64-w64-mingw32/include")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -nostdlib -Wl,/nodefaultlib -Wl,/entry:consumer_start")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
