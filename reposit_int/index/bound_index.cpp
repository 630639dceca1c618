// SPDX-License-Identifier: Apache-2.0
// The side index of bound objects: per tree, the objects that carry each template string.
// See indexes.h for what each answers and when it declines.
#include "index/indexes.h"

#include "index/index_set.h"

namespace rp::index {

namespace {

// Files each bound object in its tree's tree_info under the address of its name string, so that
// all objects carrying one template string come back as a ready span. Lookups answer only when the
// count of noted objects equals the tree's object count; otherwise they decline.
bool all_bound(const index_set& indexes, const rp_object* root) noexcept {
    if (!root || shallow_unkept_root(indexes, root))
        return false;
    const tree_info* const tree = tree_of(indexes, root);
    // With 5 objects and 4 noted this is false, as a list might lack the fifth.
    return tree && tree->bound.count == tree->objects;
}

} // namespace

void note_bound_object(index_set& indexes, tree_info& tree, rp_object* object) noexcept {
    bound_entry* entry = tree.bound.by_string.find(object->name);
    if (!entry) {
        entry = tree.bound.by_string.insert({object->name, nullptr});
        if (!indexes.made(entry))
            return;
    }
    // An entry can be left without a list when an earlier make failed, so it is tried again.
    if (!entry->objects)
        entry->objects = make<flat_list<rp_object*>>();
    // Counted only once stored, so a failed push cannot make the tree look complete.
    if (indexes.made(entry->objects) && indexes.made(entry->objects->push_back(object)))
        ++tree.bound.count;
}

void note_bound(rp_object* object) noexcept {
    const index_use use = index_use::existing();
    if (tree_info* const tree = use ? tree_of(*use, object) : nullptr)
        note_bound_object(*use, *tree, object);
}

std::optional<std::span<rp_object* const>>
bound_objects(const rp_object* root, const rp_object* template_root, const char* name) noexcept {
    const index_use use = index_use::for_lookup();
    if (!use || !template_root || !all_bound(*use, root))
        return std::nullopt;
    if (!unique_names(*use, template_root) || !use.intact())
        return std::nullopt;
    const bound_entry* const found = tree_of(*use, root)->bound.by_string.find(name);
    // An empty span is a definite "none", unlike nullopt.
    if (!found || !found->objects)
        return std::span<rp_object* const>();
    // Points into the list's own block, which a later push_back may replace.
    return std::span<rp_object* const>(found->objects->begin(), found->objects->size());
}

bool fully_bound(const rp_object* root) noexcept {
    const index_use use = index_use::for_lookup();
    return use && all_bound(*use, root);
}

} // namespace rp::index
