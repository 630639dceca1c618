// SPDX-License-Identifier: Apache-2.0
// The exported conversion routines: a NUL-terminated copy of a Fortran string, and 32-bit
// clones of 64-bit INTEGER arrays.
#include "core/call_guard.h"
#include "fortran/caller_heap.h"
#include "reposit_int/reposit_int.h"

#include <cstring>
#include <limits>

extern "C" {

// The buffer belongs to the caller, who gives it back with free() (on Windows the UCRT's:
// see caller_heap.h). Null when the heap cannot supply length + 1 bytes; a null `chars`
// copies nothing.
char* rp_makestring(const char* chars, uint64_t length) noexcept {
    const rp::call_guard call;
    if (!chars)
        length = 0;
    if (length >= std::numeric_limits<std::size_t>::max())
        return nullptr;
    auto* copy = static_cast<char*>(rp::caller_heap::obtain(static_cast<std::size_t>(length) + 1));
    if (!copy)
        return nullptr;
    if (length > 0)
        std::memcpy(copy, chars, static_cast<std::size_t>(length));
    copy[length] = '\0';
    return copy;
}

// Count 0 hands back the caller's own array; FreeIntClone recognises it and leaves it alone.
// Null for a null array, or when the heap cannot supply the clone.
int32_t* CloneToInt(uint64_t count, int64_t* array, int32_t copy) noexcept {
    const rp::call_guard call;
    if (count == 0)
        return reinterpret_cast<int32_t*>(array);
    if (!array || count > std::numeric_limits<std::size_t>::max() / sizeof(int32_t))
        return nullptr;
    auto* clone = static_cast<int32_t*>(rp::caller_heap::obtain(count * sizeof(int32_t)));
    if (!clone || copy == 0)
        return clone;
    for (uint64_t i = 0; i < count; ++i)
        clone[i] = static_cast<int32_t>(static_cast<uint32_t>(array[i]));
    return clone;
}

void FreeIntClone(uint64_t count, int64_t* array, int32_t* clone, int32_t copy) noexcept {
    const rp::call_guard call;
    if (!clone || clone == reinterpret_cast<int32_t*>(array))
        return;
    if (copy != 0 && array)
        for (uint64_t i = 0; i < count; ++i)
            array[i] = clone[i];
    rp::caller_heap::release_wiped(clone, count * sizeof(int32_t));
}

} // extern "C"
