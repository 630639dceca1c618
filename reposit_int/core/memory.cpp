// SPDX-License-Identifier: Apache-2.0
// Memory accounting: every charge and take-back of a definition's memory counter.
#include "core/memory.h"

#include "core/heap.h"
#include "core/state.h"

namespace rp::memory {

namespace {
// Keeps the low 32 bits and reads them as signed, so 2147483647 + 1 becomes -2147483648.
std::int32_t wrap(std::int64_t value) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}
} // namespace

std::int32_t* current() noexcept {
    return state.current_counter;
}

void make_current(std::int32_t* counter) noexcept {
    state.current_counter = counter;
}

void charge(std::int64_t bytes) noexcept {
    // The sum is formed in 64 bits and narrowed afterwards, so adding to a nearly full counter
    // never overflows a signed 32-bit integer.
    if (std::int32_t* counter = state.current_counter)
        *counter = wrap(static_cast<std::int64_t>(*counter) + bytes);
}

std::int32_t* new_counter(std::int64_t start) noexcept {
    auto* counter = heap::obtain_record<std::int32_t>();
    if (counter)
        *counter = wrap(start);
    return counter;
}

void release_counter(std::int32_t* counter) noexcept {
    // Must come before the cell is released: a counter left current would let the next charge
    // write through a dangling pointer.
    if (state.current_counter == counter)
        state.current_counter = nullptr;
    heap::release_record(counter);
}

} // namespace rp::memory
