// SPDX-License-Identifier: Apache-2.0
// The process-wide state of the library, all in one place: list heads, the message file, the
// current counter, the reader's progress, where the binding pass starts, the heap's count and
// the side indexes.
#pragma once

#include "core/records.h"
#include "core/slab.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace rp {

// Defined with the reader; zero is `none`.
enum class definition_kind : int;

namespace index {
struct index_set;
} // namespace index

// What the reader carries from one call to the next: a definition left open is reported at
// the next header line, which may stand in a later file. rp_initialize and rp_close keep it.
struct reader_progress {
    definition_kind open_kind;
    std::uint32_t line_counter;
};

// The heap module's bookkeeping.
struct heap_state {
    long long live_blocks;  // blocks obtained and not yet given back
    long long index_blocks; // of those, the side indexes' blocks
    long long shortages;    // allocations outside the indexes that found none
    slab::slab_state slabs; // where the small blocks come from
    // Bytes of blocks given back to the C heap since it last gave its free memory back.
    unsigned long long returned_since_trim;
};

// A failure a test planned: the event `countdown` ahead fails, and with `onwards` every
// later one as well.
struct planned_failure {
    long long countdown; // when > 0, the event that many ahead fails
    bool onwards;        // and every one after it as well
    bool under_way;      // that failure came with `onwards`: every event fails
};

// Whether the planned failure is this event; counts it.
inline bool fails_now(planned_failure& plan) noexcept {
    if (plan.under_way)
        return true;
    if (plan.countdown <= 0 || --plan.countdown != 0)
        return false;
    plan.under_way = plan.onwards;
    return true;
}

// What a test arranged through the test hooks, which alone set it. In a caller's process it
// stays zero, and `armed` is the one thing that the allocator and the lookups look at.
struct test_arrangements {
    bool armed;                       // something below was set
    planned_failure allocation;       // of every allocation, the indexes' blocks too
    planned_failure index_allocation; // counting the indexes' blocks only
    planned_failure chunk;            // counting the chunks the slabs ask the C heap for
    bool indexes_switched_off;        // lookups decline so that every caller walks
    std::int64_t kept_tree_objects;   // when > 0, trees are kept from this many objects
};

// Why an index declined a lookup it would otherwise have answered; each is counted.
enum class decline_reason : int {
    no_memory,          // an index could not get memory and was dropped
    repeated_header,    // two definitions of one list share a name
    shared_root_lost,   // a template whose root name another template shares was released
    repeated_name,      // two objects of a tree share a name
    unplaced_child,     // an instance child was placed other than at its kind's position
    moved_ordinals,     // a template object gained a child other than at its end
    repeated_attribute, // two attributes of one object share a name
};
inline constexpr std::size_t decline_reasons = 7;

// Where the side indexes stand. Only the index code moves between these, but for the mark at
// the start of every call (core/call_guard.h).
enum class index_phase : std::uint8_t {
    absent, // none made yet, or released with the repository: the first record that needs
            // them makes them
    kept,   // made and kept up with the records: the set is in `indexes`, and only then
    lost,   // dropped for want of memory: lookups decline, counted, and the operations walk
    due,    // lost, and an entry point began since: its first lookup makes them anew from the
            // records (index_recovery.cpp), unless an upkeep comes first and they wait
};

// Where the next binding pass starts in each list: the first header that no pass has settled
// (bound, or never to be bound), or null when every header is settled. Headers are appended
// at the tail, so the ones to bind are this one and those after it.
struct binding_queue {
    rp_instance* instances;
    rp_access* accesses;
};

struct repository_state {
    bool initialised;              // set by the first rp_initialize, never cleared
    rp_template* templates;        // template list head
    rp_access* accesses;           // access list head
    rp_instance* instances;        // instance list head
    rp_read_file* read_files;      // paths rp_read has handled
    std::FILE* message_file;       // open diagnostics stream, or null
    std::int32_t* current_counter; // counter charged by constructors and releases
    reader_progress reader;        // kept across calls and files
    binding_queue unbound;         // kept up by the header constructors, binding and release
    heap_state heap;
    index::index_set* indexes; // made by the first record that needs them; rp_close drops them
    index_phase indexes_phase; // where they stand; `indexes` is set in `kept` alone
    long long index_losses;    // how often they were dropped for want of memory
    long long index_rebuilds;  // how often they were made anew from the records
    std::array<long long, decline_reasons> declines; // lookups declined, by reason
    test_arrangements tests;
};

// Whether the side indexes answer lookups: not while they are lost for want of memory.
inline bool indexes_in_use(const repository_state& s) noexcept {
    return s.indexes_phase != index_phase::lost && s.indexes_phase != index_phase::due;
}

// Zero at load time and trivially destroyed: nothing runs at exit, so rp_close may be called
// from an atexit handler or a destructor at any point, or never.
extern constinit repository_state state;

} // namespace rp
