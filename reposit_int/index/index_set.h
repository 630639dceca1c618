// SPDX-License-Identifier: Apache-2.0
// The set of side indexes that the process state holds, and the one way to use it: a use
// made for upkeep or for a lookup settles itself when it ends, dropping a set that an
// allocation failed for on the way. Only the index code includes this.
#pragma once

#include "core/state.h"
#include "index/attribute_index.h"
#include "index/header_index.h"
#include "index/kind_index.h"
#include "index/tree_index.h"

#include <cassert>
#include <type_traits>

namespace rp::index {

struct index_set {
    bool short_of_memory = false; // an allocation failed: the set goes once its use ends
    header_list<rp_template> templates;
    header_list<rp_access> accesses;
    header_list<rp_instance> instances;
    root_index roots;
    flat_table<named_key<rp_read_file*, path_named>> paths;
    rp_read_file* last_path = nullptr;
    flat_table<by_address<object_key, &object_key::object>> objects;
    flat_table<by_address<parent_entry, &parent_entry::parent>> parents;
    ordinal_table ordinals;
    flat_table<by_address<tree_entry, &tree_entry::root>> trees;
    flat_table<by_address<attribute_list, &attribute_list::object>> attribute_lists;
    // False once a numbered template object gained a child other than at its end: the kind
    // runs of instance objects are keyed by ordinals that may then be out of date.
    bool ordinals_stable = true;

    ~index_set() {
        parents.for_each([](const parent_entry& e) { unmake(e.runs); });
        trees.for_each([](const tree_entry& e) { unmake(e.info); });
        attribute_lists.for_each([](const attribute_list& e) { unmake(e.names); });
    }

    // Whether an allocation gave what was asked; when it did not, the set is doomed.
    bool made(bool ok) noexcept {
        if (!ok)
            short_of_memory = true;
        return ok;
    }
    bool made(const void* block) noexcept { return made(block != nullptr); }
};

template <class Header, class Set> auto& list_of(Set& indexes) noexcept {
    if constexpr (std::is_same_v<Header, rp_template>)
        return indexes.templates;
    else if constexpr (std::is_same_v<Header, rp_access>)
        return indexes.accesses;
    else
        return indexes.instances;
}

void count_decline(decline_reason reason) noexcept;

// Makes the set anew from the records after it was dropped for want of memory, noting every
// record as its constructor and binding did (index_recovery.cpp). It stays lost when memory
// runs out again on the way. Runs only where every record is noted or none is.
void rebuild() noexcept;

// One use of the index set by one operation of the index code; none of them nests another.
// When the use ends, a set that an allocation failed for goes, and from then on every lookup
// declines and the operations walk, until the first lookup of a later call makes it anew.
class index_use {
  public:
    // The set for upkeep, made on first use; none once it ran out of memory or when it
    // cannot be made.
    static index_use for_upkeep() noexcept;
    // The set for a lookup; none when lookups are off or the set is gone, which counts as a
    // decline when it ran out of memory; the first use of a call makes a lost set anew.
    // Inline, as the rest of a use: lookups run for every attribute a transfer serves.
    static index_use for_lookup() noexcept {
        if (state.indexes_phase == index_phase::due) [[unlikely]]
            rebuild_due();
        if (state.tests.armed && state.tests.indexes_switched_off) [[unlikely]]
            return index_use(nullptr);
        if (state.indexes_phase == index_phase::lost) [[unlikely]]
            count_decline(decline_reason::no_memory);
        return index_use(state.indexes);
    }
    // The set as it is, for upkeep that makes no set: forgetting, binding.
    static index_use existing() noexcept {
        upkeep_first();
        return index_use(state.indexes);
    }

    index_use(const index_use&) = delete;
    index_use& operator=(const index_use&) = delete;
    ~index_use() {
        if (set_ && set_->short_of_memory) [[unlikely]]
            drop_short_of_memory();
    }

    explicit operator bool() const noexcept { return set_ != nullptr; }
    index_set& operator*() const noexcept { return *set_; }
    index_set* operator->() const noexcept { return set_; }

    // Whether an answer found during this use holds: no allocation failed on the way.
    bool intact() const noexcept { return set_ && !set_->short_of_memory; }

  private:
    explicit index_use(index_set* set) noexcept : set_(set) {
        assert((state.indexes != nullptr) == (state.indexes_phase == index_phase::kept));
    }
    // An upkeep before any lookup of the call: a record changed, and lost indexes made anew
    // now would miss it, so they wait for a later call.
    static void upkeep_first() noexcept {
        if (state.indexes_phase == index_phase::due)
            state.indexes_phase = index_phase::lost;
    }
    static void drop_short_of_memory() noexcept;
    static void rebuild_due() noexcept;
    index_set* set_;
};

// The root of a known object's tree, or null when the index does not know it.
inline rp_object* root_of(const index_set& indexes, const rp_object* object) noexcept {
    if (!indexes.objects.find(object))
        return nullptr;
    if (!object->parent) {
        const tree_entry* const tree = indexes.trees.find(object);
        return tree ? tree->root : nullptr;
    }
    const parent_entry* const up = indexes.parents.find(object->parent);
    return up ? up->root : nullptr;
}

inline tree_info* tree_of(const index_set& indexes, const rp_object* object) noexcept {
    const rp_object* const root = root_of(indexes, object);
    const tree_entry* const tree = root ? indexes.trees.find(root) : nullptr;
    return tree ? tree->info : nullptr;
}

} // namespace rp::index
