// SPDX-License-Identifier: Apache-2.0
// The set of side indexes in the process state: made by the first record that needs it,
// used through one index_use at a time, dropped when it ran out of memory and by rp_close,
// made anew from the records by a later call once it was dropped.
#include "index/indexes.h"

#include "index/index_set.h"

namespace rp::index {

void count_decline(decline_reason reason) noexcept {
    ++state.declines[static_cast<std::size_t>(reason)];
}

// The first use of the indexes in a call decides whether lost indexes come back in it: a
// lookup comes before the call changes any record, so the records are whole and the indexes
// are made anew from them; an upkeep comes once a record is linked and waits to be noted,
// so the indexes wait for the next call.
index_use index_use::for_upkeep() noexcept {
    upkeep_first();
    if (state.indexes_phase == index_phase::absent) {
        state.indexes = make<index_set>();
        state.indexes_phase = state.indexes ? index_phase::kept : index_phase::lost;
        state.index_losses += state.indexes ? 0 : 1;
    }
    return index_use(state.indexes);
}

// From then on every lookup declines and the operations walk, until a later call makes the
// set anew.
void index_use::drop_short_of_memory() noexcept {
    drop();
    state.indexes_phase = index_phase::lost;
    ++state.index_losses;
}

void index_use::rebuild_due() noexcept {
    rebuild();
}

void drop() noexcept {
    unmake(state.indexes);
    state.indexes = nullptr;
    state.indexes_phase = index_phase::absent;
}

} // namespace rp::index
