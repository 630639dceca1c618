// SPDX-License-Identifier: Apache-2.0
// Hooks for the tests, fuzzers and benchmarks: built into the static library they link, never
// into the shared library callers load.
#include "core/test_hooks.h"

#include "core/indexes.h"

#include <numeric>

namespace rp::test_hooks {

long long live_blocks() noexcept {
    return state.heap.live_blocks;
}

void fail_allocation(long long k) noexcept {
    state.heap.failing_allocation = k;
    state.heap.failing_onwards = false;
    state.heap.refusing = false;
}

void fail_allocations_from(long long k) noexcept {
    fail_allocation(k);
    state.heap.failing_onwards = k > 0;
}

bool allocation_failure_pending() noexcept {
    return state.heap.failing_allocation > 0;
}

void fail_index_allocation(long long k) noexcept {
    state.heap.failing_index_allocation = k;
}

void set_indexes_enabled(bool on) noexcept {
    state.indexes_switched_off = !on;
}

long long index_declines(decline_reason reason) noexcept {
    return state.declines[static_cast<std::size_t>(reason)];
}

long long index_declines() noexcept {
    return std::accumulate(state.declines.begin(), state.declines.end(), 0LL);
}

std::size_t index_heap_bytes() noexcept {
    return index::heap_bytes();
}

void unindex(const rp_object* object) noexcept {
    index::forget_object(object);
}

} // namespace rp::test_hooks
