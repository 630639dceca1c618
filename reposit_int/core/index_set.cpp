// SPDX-License-Identifier: Apache-2.0
// The set of side indexes in the process state: made by the first record that needs it,
// used through one index_use at a time, dropped when it ran out of memory and by rp_close.
#include "core/indexes.h"

#include "core/index_set.h"

namespace rp::index {

void count_decline(decline_reason reason) noexcept {
    ++state.declines[static_cast<std::size_t>(reason)];
}

index_use index_use::for_upkeep() noexcept {
    if (!state.indexes && !state.indexes_lost) {
        state.indexes = make<index_set>();
        state.indexes_lost = !state.indexes;
    }
    return index_use(state.indexes);
}

// From then on every lookup declines and the operations walk, until rp_close.
void index_use::drop_short_of_memory() noexcept {
    drop();
    state.indexes_lost = true;
}

void drop() noexcept {
    unmake(state.indexes);
    state.indexes = nullptr;
}

} // namespace rp::index
