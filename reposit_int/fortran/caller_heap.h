// SPDX-License-Identifier: Apache-2.0
// The heap of the buffers that rp_makestring and CloneToInt hand to their callers.
#pragma once

#include <cstddef>

namespace rp::caller_heap {

// A block the caller can give back with its own free(); null when the heap has none. On
// Windows it comes from the Universal C Runtime (ucrtbase.dll), whose free() every program
// built with Visual Studio 2015 or later, or Intel Fortran, calls; elsewhere from malloc().
void* obtain(std::size_t bytes) noexcept;

// Gives back a block that `obtain` made. Null does nothing.
void release(void* block) noexcept;

// `release` for the library's own blocks of this heap: their `bytes` bytes are wiped first,
// as every block of the library's heap is.
void release_wiped(void* block, std::size_t bytes) noexcept;

} // namespace rp::caller_heap
