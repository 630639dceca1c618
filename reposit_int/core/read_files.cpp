// SPDX-License-Identifier: Apache-2.0
// The read-file list: every path rp_read has handled, whether or not it opened.
#include "core/read_files.h"

#include "core/heap.h"
#include "core/lists.h"
#include "core/names.h"
#include "core/state.h"
#include "index/indexes.h"

namespace rp {

// Keeps the handled paths as a linked list in the shared state, with an index beside it: a lookup
// takes the index's answer when it gives one and otherwise walks the list, ignoring letter case.
bool handled_before(std::string_view path) noexcept {
    if (const std::optional<bool> indexed = index::path_handled(path))
        return *indexed;
    for (const rp_read_file* entry = state.read_files; entry; entry = entry->next)
        if (same_name(entry->path, path))
            return true;
    return false;
}

// Does not look for duplicates; a path noted twice gets two entries.
bool note_handled(std::string_view path) noexcept {
    auto* entry = heap::obtain_named_record(&rp_read_file::path, path, heap::name_charge::none);
    if (!entry)
        return false;
    // Takes the tail from the index before the index learns of the new entry.
    append_after(state.read_files, index::last_path(), entry);
    index::note_path(entry);
    return true;
}

void release_read_files() noexcept {
    while (rp_read_file* entry = state.read_files) {
        // The head moves on first, since the entry's link is gone once its record is released.
        state.read_files = entry->next;
        heap::release_name(entry->path, heap::name_charge::none);
        heap::release_record(entry);
    }
}

} // namespace rp
