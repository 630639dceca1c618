// SPDX-License-Identifier: Apache-2.0
// The heap of the buffers that rp_makestring and CloneToInt hand to their callers.
#include "fortran/caller_heap.h"

#include "core/heap.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace rp::caller_heap {

#ifdef _WIN32

namespace {

// The library itself runs on the C runtime of its toolchain, msvcrt.dll, whose heap is not
// the one a Visual Studio program frees into. The caller's buffers therefore come from the
// UCRT's malloc and free, found once per process. ucrtbase.dll stays loaded for the rest of
// the process on purpose: callers hold its blocks past rp_close and free them later. Where
// no UCRT exists (Windows before 10 without its update), the library's own heap serves.
struct allocator {
    void* (*obtain)(std::size_t);
    void (*release)(void*);
};

template <class Function> Function* entry(HMODULE module, const char* name) noexcept {
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

allocator find_allocator() noexcept {
    // Only the system's own copy: a ucrtbase.dll beside the caller must not be picked up.
    if (HMODULE ucrt = LoadLibraryExW(L"ucrtbase.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        auto* obtain = entry<void*(std::size_t)>(ucrt, "malloc");
        auto* release = entry<void(void*)>(ucrt, "free");
        if (obtain && release)
            return {obtain, release};
        FreeLibrary(ucrt);
    }
    return {[](std::size_t bytes) { return std::malloc(bytes); },
            [](void* block) { std::free(block); }};
}

// Plain pointers with constant initialisation: nothing to destroy at process end.
allocator found{nullptr, nullptr};

const allocator& the_allocator() noexcept {
    if (!found.obtain)
        found = find_allocator();
    return found;
}

void* system_obtain(std::size_t bytes) noexcept {
    return the_allocator().obtain(bytes);
}

} // namespace

void release(void* block) noexcept {
    if (block)
        the_allocator().release(block);
}

#else

namespace {
void* system_obtain(std::size_t bytes) noexcept {
    return std::malloc(bytes);
}
} // namespace

void release(void* block) noexcept {
    std::free(block);
}

#endif

// A test that fails allocations reaches these blocks too, though they bypass the heap module.
void* obtain(std::size_t bytes) noexcept {
    return heap::refused_by_test() ? nullptr : system_obtain(bytes);
}

void release_wiped(void* block, std::size_t bytes) noexcept {
    heap::wipe(block, bytes);
    release(block);
}

} // namespace rp::caller_heap
