// SPDX-License-Identifier: Apache-2.0
// The side index of kinds: the position of each template object among its siblings, and the
// children of each instance object as runs of one kind in template order.
#pragma once

#include "core/records.h"
#include "index/flat_table.h"
#include "index/index_keys.h"

#include <cstdint>

namespace rp::index {

// The children of an instance object of one kind: a run of siblings, first to last.
struct kind_run {
    std::int32_t ordinal; // of the kind among its template siblings
    rp_object* first;
    rp_object* last;
};

using run_list = flat_list<kind_run>; // by ordinal

struct ordinal_entry {
    const rp_object* kind;
    std::int32_t ordinal; // position among its siblings
};

using ordinal_table = flat_table<by_address<ordinal_entry, &ordinal_entry::kind>>;

struct index_set;
struct parent_entry;
struct tree_info;

// Keeps the ordinal of `object`, a new child of `up`'s object behind `before` (null: in
// front), while its siblings are numbered. False when the table could not grow.
bool note_ordinal(index_set& indexes, parent_entry& up, const rp_object* object,
                  const rp_object* before) noexcept;

// Adds instance object `child`, placed as template object `kind`'s position demands, to the
// runs of its parent's children; false when an allocation failed.
bool note_kind_child(index_set& indexes, tree_info& tree, rp_object* child,
                     const rp_object* kind) noexcept;

// Whether instance object `child`, noted behind the children of its parent noted so far,
// stands where kind placement puts a child of template object `kind`: behind every run of
// an earlier kind. For making the indexes anew from the records.
bool behind_earlier_kinds(index_set& indexes, const rp_object* child,
                          const rp_object* kind) noexcept;
// Drops what the kind index keeps of `object` and of its children.
void forget_kinds(index_set& indexes, const rp_object* object) noexcept;

} // namespace rp::index
