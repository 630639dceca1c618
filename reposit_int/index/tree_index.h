// SPDX-License-Identifier: Apache-2.0
// The side index of trees: every object the repository holds, each parent's children and
// tree, and each tree's objects by name.
#pragma once

#include "core/records.h"
#include "core/state.h"
#include "index/bound_index.h"
#include "index/flat_table.h"
#include "index/index_keys.h"
#include "index/indexes.h"
#include "index/kind_index.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace rp::index {

// What the index keeps of an object that has children.
struct parent_entry {
    const rp_object* parent;
    rp_object* root;       // the root of its tree
    rp_object* last_child; // the child without a next sibling
    run_list* runs;        // of an instance object's children, by kind; null before the first
    std::int64_t children;
    bool numbered; // whether its children's ordinals are in the ordinal table
};

using object_names = flat_table<hashed_key<rp_object>>;

struct tree_info {
    std::int64_t objects = 0;
    bool kind_placed = true; // every child was placed where its kind's position puts it
    bool names_unique = true;
    object_names* names = nullptr; // built by the first lookup by name
    bound_strings bound;

    ~tree_info() { drop_names(); }

    void drop_names() noexcept {
        unmake(names);
        names = nullptr;
    }
};

struct tree_entry {
    rp_object* root;
    tree_info* info;
};

struct object_key {
    const rp_object* object;
};

struct index_set;

// Trees are kept from this many objects on: kept_tree_objects unless a test asks another.
inline std::int64_t trees_kept_from() noexcept {
    const std::int64_t asked = state.tests.armed ? state.tests.kept_tree_objects : 0;
    return asked > 0 ? asked : kept_tree_objects;
}

// The number of objects of the tree under `root`, counted up to `limit` + 1 at most: a tree
// the index does not keep costs a walk bounded by the threshold, however large it is.
std::int64_t objects_up_to(const rp_object* root, std::int64_t limit) noexcept;

// The root of the tree of `object`, a live record, when the index does not keep that tree and
// the object is less deep than the threshold; null otherwise. The small table of trees tells
// it without a probe of the objects table, which is large while a large tree is held. Caller
// handles are told by the objects table alone, since a stale one must not be followed.
rp_object* shallow_unkept_root(const index_set& indexes, const rp_object* object) noexcept;

// Notes the tree under `root`, which the index does not keep, whole from its records: each
// object's children in sibling order, parents before their children. `template_root` is that
// of the template it is bound to (null for a template): the objects that carry their template
// object's string are noted as bound and, with `by_kind` (an instance grown by kind
// placement), each child standing where its kind's position puts it with that kind.
// `newcomer`, the new object that brought the tree to the threshold, is noted unbound: the
// note_bound that follows a new object carrying its string counts it.
void note_tree(index_set& indexes, rp_object* root, const rp_object* template_root, bool by_kind,
               const rp_object* newcomer = nullptr) noexcept;

// The root of the tree of template object `object`, noting that tree whole first when the
// index does not keep it for being small; null when it is not known (an allocation failed).
// For lookups and upkeep about a kept tree, which need the objects of its template.
rp_object* template_tree(index_set& indexes, const rp_object* object) noexcept;

// The names of `root`'s tree, built on first use; null when two of its objects share a name
// or an allocation failed.
const object_names* names_of(index_set& indexes, tree_info& tree, rp_object* root) noexcept;

// Whether the tree of `template_object` has unique names, noting a small one whole first;
// counts the decline of a lookup that needs them when it has not.
bool unique_names(index_set& indexes, const rp_object* template_object) noexcept;

// The one object named `name` in the tree of `cursor` from `cursor` on in preorder, or null
// for none, when the tree's names are unique and the answer is plain from the cursor's place.
std::optional<rp_object*> named_from(index_set& indexes, const rp_object* cursor,
                                     std::string_view name) noexcept;

} // namespace rp::index
