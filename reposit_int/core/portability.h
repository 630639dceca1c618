// SPDX-License-Identifier: Apache-2.0
// The constructs that differ between compilers, each behind a function or a single macro.
#pragma once

namespace rp {

// Makes the compiler assume `block` is read after this point, so that a wipe of it right
// before release is kept.
inline void keep_stores(void* block) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    asm volatile("" : : "r"(block) : "memory");
#else
    static_cast<void>(*static_cast<volatile char*>(block));
#endif
}

// A hint that `address` is read soon; nothing where the compiler offers none.
inline void prefetch(const void* address) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    static_cast<void>(address);
#endif
}

} // namespace rp

// A second name for an exported function (the lower-case underscored Fortran spelling).
#if defined(__GNUC__) || defined(__clang__)
#define RP_ALIAS(target) __attribute__((alias(target)))
#endif
