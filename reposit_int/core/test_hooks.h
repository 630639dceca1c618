// SPDX-License-Identifier: Apache-2.0
// Hooks for the tests, fuzzers and benchmarks: built into the static library they link, never
// into the shared library callers load.
#pragma once

#include "core/records.h"
#include "core/state.h"

#include <cstddef>
#include <cstdint>

namespace rp::test_hooks {

// Heap blocks obtained and not yet given back: lets tests prove that a release leaves nothing.
long long live_blocks() noexcept;

// Of those, the side indexes' blocks, which a lookup may make and keep (a small template's
// tree noted for a large tree bound to it) until its records go.
long long index_blocks() noexcept;

// Chunks the small blocks' slabs hold: lets tests prove that given-back blocks are reused
// and that rp_close hands the chunks back.
long long slab_chunks() noexcept;

// Makes the `k`-th allocation from now fail (1: the next one); 0 disarms the hook. The
// buffers of the conversion routines count as allocations here.
void fail_allocation(long long k) noexcept;

// Makes the `k`-th allocation from now and every later one fail; 0 disarms the hook.
void fail_allocations_from(long long k) noexcept;

// Whether the allocation the hook waits for is still to come.
bool allocation_failure_pending() noexcept;

// The same for the indexes' blocks alone, counting only those.
void fail_index_allocation(long long k) noexcept;

// Makes the `k`-th chunk the slabs ask the C heap for from now fail, as when the heap has
// none, and with the second every later one as well; 0 disarms the hook.
void fail_slab_chunk(long long k) noexcept;
void fail_slab_chunks_from(long long k) noexcept;

// With false, every index lookup declines and the callers walk; upkeep runs either way.
void set_indexes_enabled(bool on) noexcept;

// Keeps trees in the indexes from `objects` objects on (1: every tree), for tests of the
// indexes on small fixtures; 0 goes back to the library's own threshold.
void keep_trees_from(std::int64_t objects) noexcept;

// Lookups an index declined although it would have answered but for the reason given;
// all reasons together without one.
long long index_declines(decline_reason reason) noexcept;
long long index_declines() noexcept;

// Sets every count of declines back to 0.
void clear_index_declines() noexcept;

// Lets one process run another library cycle after rp_close: the next rp_initialize starts
// afresh, and the reader forgets a definition left open.
void restart_cycle() noexcept;

// rp_close, keeping the message file open for the next cycle's messages; the reader forgets
// a definition left open. Lets a fuzzer start each input from an empty repository.
void close_keeping_messages() noexcept;

// The heap the indexes hold, in bytes.
std::size_t index_heap_bytes() noexcept;

// How many trees the indexes keep now: lets a test show that what it compares ran through
// them.
std::size_t kept_trees() noexcept;

// Drops `object` from the indexes while the records keep it: an index out of step.
void unindex(const rp_object* object) noexcept;

} // namespace rp::test_hooks
