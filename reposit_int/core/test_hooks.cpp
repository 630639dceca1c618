// SPDX-License-Identifier: Apache-2.0
// Hooks for the tests, fuzzers and benchmarks: built into the static library they link, never
// into the shared library callers load.
#include "core/test_hooks.h"

#include "reposit_int/reposit_int.h"

#include "index/indexes.h"

#include <numeric>

namespace rp::test_hooks {

// Reads and steers the library's global state for tests. The counters come straight from the heap
// and decline records in that state, while the failure hooks write a plan into its test settings
// for the allocating code to act on. Hooks that change those settings also set one shared armed
// flag, which nothing here clears, not even disarming with 0.
long long live_blocks() noexcept {
    return state.heap.live_blocks;
}

long long index_blocks() noexcept {
    return state.heap.index_blocks;
}

long long slab_chunks() noexcept {
    return state.heap.slabs.chunks;
}

namespace {
// Replaces the whole plan, so a second call discards what was left of the first. The test on k
// keeps 0 a true disarm: (0, true) stores false for onwards, while (3, true) stores true.
void plan(planned_failure& failure, long long k, bool onwards) noexcept {
    state.tests.armed = true;
    failure = {k, onwards && k > 0, false};
}
} // namespace

void fail_allocation(long long k) noexcept {
    plan(state.tests.allocation, k, false);
}

void fail_allocations_from(long long k) noexcept {
    plan(state.tests.allocation, k, true);
}

bool allocation_failure_pending() noexcept {
    return state.tests.allocation.countdown > 0;
}

void fail_index_allocation(long long k) noexcept {
    plan(state.tests.index_allocation, k, false);
}

void fail_slab_chunk(long long k) noexcept {
    plan(state.tests.chunk, k, false);
}

void fail_slab_chunks_from(long long k) noexcept {
    plan(state.tests.chunk, k, true);
}

void set_indexes_enabled(bool on) noexcept {
    state.tests.armed = true;
    state.tests.indexes_switched_off = !on;
}

void keep_trees_from(std::int64_t objects) noexcept {
    state.tests.armed = true;
    state.tests.kept_tree_objects = objects;
}

long long index_declines(decline_reason reason) noexcept {
    return state.declines[static_cast<std::size_t>(reason)];
}

// The 0LL start makes the sum run in long long; a plain 0 would add in int.
long long index_declines() noexcept {
    return std::accumulate(state.declines.begin(), state.declines.end(), 0LL);
}

void clear_index_declines() noexcept {
    state.declines = {};
}

void restart_cycle() noexcept {
    state.initialised = false;
    state.reader = {};
}

// The stream is taken out of the state first so that rp_close finds no message file there to
// close, then put back.
void close_keeping_messages() noexcept {
    std::FILE* const messages = state.message_file;
    state.message_file = nullptr;
    rp_close();
    state.message_file = messages;
    state.reader = {};
}

std::size_t index_heap_bytes() noexcept {
    return index::heap_bytes();
}

std::size_t kept_trees() noexcept {
    return index::kept_trees();
}

void unindex(const rp_object* object) noexcept {
    index::forget_object(object);
}

} // namespace rp::test_hooks
