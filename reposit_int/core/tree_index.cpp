// SPDX-License-Identifier: Apache-2.0
// The side index of trees: objects by address, parents with their children, trees with their
// names. See indexes.h for what each answers and when it declines.
#include "core/indexes.h"

#include "core/index_set.h"
#include "core/walk.h"

namespace rp::index {

namespace {

void add_name(index_set& indexes, tree_info& tree, rp_object* object) noexcept {
    const hashed_record<rp_object>* const stored = tree.names->insert(with_hash(object));
    if (!indexes.made(stored)) {
        tree.drop_names();
    } else if (stored->record != object) {
        tree.names_unique = false;
        tree.drop_names();
    }
}

// Records `object` as a child of its parent; the root of their tree, or null when the index
// does not know the parent or an allocation failed.
rp_object* note_child(index_set& indexes, rp_object* object, const rp_object* before) noexcept {
    const rp_object* const parent = object->parent;
    rp_object* const root = root_of(indexes, parent);
    if (!root)
        return nullptr;
    parent_entry* up = indexes.parents.find(parent);
    if (!up) {
        up = indexes.parents.insert({parent, root, nullptr, nullptr, 0, false});
        if (!indexes.made(up))
            return nullptr;
    }
    ++up->children;
    if (!object->next_sibling)
        up->last_child = object;
    if (!note_ordinal(indexes, *up, object, before))
        return nullptr;
    return indexes.made(indexes.objects.insert({object})) ? root : nullptr;
}

void note_root(index_set& indexes, rp_object* root) noexcept {
    tree_info* const info = make<tree_info>();
    if (!indexes.made(info))
        return;
    info->objects = 1;
    if (!indexes.made(indexes.trees.insert({root, info}))) {
        unmake(info);
        return;
    }
    indexes.made(indexes.objects.insert({root}));
}

} // namespace

const object_names* names_of(index_set& indexes, tree_info& tree, rp_object* root) noexcept {
    if (!tree.names_unique)
        return nullptr;
    if (!tree.names) {
        tree.names = make<object_names>();
        if (!indexes.made(tree.names))
            return nullptr;
        for (rp_object* o = root; o && tree.names; o = next_preorder(o))
            add_name(indexes, tree, o);
    }
    return tree.names;
}

bool unique_names(index_set& indexes, const rp_object* any_object) noexcept {
    tree_info* const tree = tree_of(indexes, any_object);
    rp_object* const root = root_of(indexes, any_object);
    if (!tree || !root)
        return false;
    if (names_of(indexes, *tree, root))
        return true;
    if (!tree->names_unique)
        count_decline(decline_reason::repeated_name);
    return false;
}

std::optional<rp_object*> named_from(index_set& indexes, const rp_object* cursor,
                                     std::string_view name) noexcept {
    if (!cursor)
        return nullptr;
    tree_info* const tree = tree_of(indexes, cursor);
    rp_object* const root = tree ? root_of(indexes, cursor) : nullptr;
    const object_names* const names = root ? names_of(indexes, *tree, root) : nullptr;
    if (!names || indexes.short_of_memory)
        return std::nullopt;
    const hashed_record<rp_object>* const named = names->find(hashed_name(name));
    if (!named)
        return nullptr; // none in the whole tree, so none from the cursor on
    // The one object of that name follows the cursor in preorder if the cursor is the root,
    // the object itself or its parent; anywhere else the walk decides.
    rp_object* const found = named->record;
    if (!cursor->parent || found == cursor || found->parent == cursor)
        return found;
    return std::nullopt;
}

void note_object(rp_object* object, const rp_object* before, const rp_object* kind) noexcept {
    const index_use use = index_use::for_upkeep();
    if (!use)
        return;
    if (!object->parent) {
        note_root(*use, object);
        return;
    }
    const rp_object* const root = note_child(*use, object, before);
    const tree_entry* const entry = root ? use->trees.find(root) : nullptr;
    if (!entry)
        return;
    tree_info& tree = *entry->info;
    ++tree.objects;
    if (tree.names)
        add_name(*use, tree, object);
    if (!kind)
        tree.kind_placed = false;
    else
        note_kind_child(*use, tree, object, kind);
}

void forget_object(const rp_object* object) noexcept {
    const index_use use = index_use::existing();
    if (!use)
        return;
    forget_attributes(*use, object);
    if (!use->objects.find(object))
        return;
    forget_kinds(*use, object);
    use->parents.erase(object);
    if (!object->parent)
        if (const tree_entry* const tree = use->trees.find(object)) {
            unmake(tree->info);
            use->trees.erase(object);
        }
    use->objects.erase(object);
}

std::optional<bool> holds(const rp_object* root, const rp_object* handle) noexcept {
    const index_use use = index_use::for_lookup();
    const rp_object* const handle_root = use ? root_of(*use, handle) : nullptr;
    if (!handle_root) // not an object the index knows: the walk decides
        return std::nullopt;
    return handle_root == root;
}

std::optional<rp_object*> child_at_or_after(const rp_object* parent,
                                            std::int32_t position) noexcept {
    const index_use use = index_use::for_lookup();
    const parent_entry* const info = use ? use->parents.find(parent) : nullptr;
    if (!info || position < info->children || !info->last_child)
        return std::nullopt;
    rp_object* const last = info->last_child;
    if (last->parent != parent || last->next_sibling)
        return std::nullopt;
    return last;
}

std::optional<rp_object*> find_object_from(const rp_object* cursor,
                                           std::string_view name) noexcept {
    const index_use use = index_use::for_lookup();
    if (!use)
        return std::nullopt;
    return named_from(*use, cursor, name);
}

} // namespace rp::index
