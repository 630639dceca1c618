// SPDX-License-Identifier: Apache-2.0
// The side index of trees: objects by address, parents with their children, trees with their
// names. See indexes.h for what each answers and when it declines.
#include "index/indexes.h"

#include "core/lists.h"
#include "core/walk.h"
#include "index/index_set.h"

#include <cstdint>
#include <limits>

namespace rp::index {

namespace {

// The template that a tree whose root carries `root_name` is bound to, as core's lookup finds
// it: from the templates by root name, or by walking the list where that declines.
const rp_template* template_by_root(std::string_view root_name) noexcept {
    if (const std::optional<rp_template*> found = find_template_by_root(root_name))
        return *found;
    return find_by_root_name(state.templates, root_name);
}

void add_name(index_set& indexes, tree_info& tree, rp_object* object) noexcept {
    const hashed_record<rp_object>* const stored = tree.names->insert(with_hash(object));
    if (!indexes.made(stored)) {
        tree.drop_names();
    } else if (stored->record != object) {
        tree.names_unique = false;
        tree.drop_names();
    }
}

// Records `object` as a new child of a parent the index keeps, in the tree under `root`;
// false when an allocation failed.
bool note_child(index_set& indexes, rp_object* root, rp_object* object,
                const rp_object* before) noexcept {
    const rp_object* const parent = object->parent;
    parent_entry* up = indexes.parents.find(parent);
    if (!up) {
        up = indexes.parents.insert({parent, root, nullptr, nullptr, 0, false});
        if (!indexes.made(up))
            return false;
    }
    ++up->children;
    if (!object->next_sibling)
        up->last_child = object;
    if (!note_ordinal(indexes, *up, object, before))
        return false;
    return indexes.made(indexes.objects.insert({object}));
}

// Notes `object`, a new child in the kept tree under `root`, as note_object describes.
void note_kept_child(index_set& indexes, rp_object* root, rp_object* object,
                     const rp_object* before, const rp_object* kind) noexcept {
    const tree_entry* const entry = indexes.trees.find(root);
    if (!entry || !note_child(indexes, root, object, before))
        return;
    tree_info& tree = *entry->info;
    ++tree.objects;
    if (tree.names)
        add_name(indexes, tree, object);
    if (!kind)
        tree.kind_placed = false;
    else
        note_kind_child(indexes, tree, object, kind);
}

// Starts keeping the tree under `root` with its root alone; its entry, or null when an
// allocation failed.
tree_info* note_root(index_set& indexes, rp_object* root) noexcept {
    tree_info* const info = make<tree_info>();
    if (!indexes.made(info))
        return nullptr;
    info->objects = 1;
    if (!indexes.made(indexes.trees.insert({root, info}))) {
        unmake(info);
        return nullptr;
    }
    return indexes.made(indexes.objects.insert({root})) ? info : nullptr;
}

// The root of `object`'s tree, when it is at most `limit` levels deep; null otherwise.
rp_object* root_within(const rp_object* object,
                       std::int64_t limit = std::numeric_limits<std::int64_t>::max()) noexcept {
    for (std::int64_t depth = 1; object->parent; object = object->parent)
        if (++depth > limit)
            return nullptr;
    return const_cast<rp_object*>(object);
}

// The root of `object`'s tree when the index does not keep it and it is no deeper than the
// threshold, with its number of objects counted up to the threshold; null otherwise.
struct unkept_tree {
    rp_object* root;
    std::int64_t objects;
};
unkept_tree unkept_tree_of(const index_set& indexes, const rp_object* object) noexcept {
    rp_object* const root = shallow_unkept_root(indexes, object);
    return {root, root ? objects_up_to(root, trees_kept_from()) : 0};
}

// The template object of `object` in the tree under `template_root`: the first of its name.
const rp_object* template_object(index_set& indexes, const rp_object* object,
                                 const rp_object* template_root) noexcept {
    if (!template_root)
        return nullptr;
    const std::string_view name = as_name(object->name);
    if (const std::optional<rp_object*> named = named_from(indexes, template_root, name))
        return *named;
    rp_object* at = const_cast<rp_object*>(template_root);
    return next_named_in_preorder(at, nullptr, name);
}

} // namespace

rp_object* shallow_unkept_root(const index_set& indexes, const rp_object* object) noexcept {
    rp_object* const root = root_within(object, trees_kept_from());
    return root && !indexes.trees.find(root) ? root : nullptr;
}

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

bool unique_names(index_set& indexes, const rp_object* template_object) noexcept {
    rp_object* const root = template_tree(indexes, template_object);
    const tree_entry* const entry = root ? indexes.trees.find(root) : nullptr;
    if (!entry)
        return false;
    tree_info* const tree = entry->info;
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
    if (shallow_unkept_root(indexes, cursor))
        return std::nullopt;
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

std::int64_t objects_up_to(const rp_object* root, std::int64_t limit) noexcept {
    std::int64_t objects = 0;
    for (const rp_object* o = root; o && objects <= limit; o = next_preorder(o))
        ++objects;
    return objects;
}

void note_tree(index_set& indexes, rp_object* root, const rp_object* template_root, bool by_kind,
               const rp_object* newcomer) noexcept {
    if (template_root) // its names find every object's template object
        template_tree(indexes, template_root);
    tree_info* const tree = note_root(indexes, root);
    if (!tree)
        return;
    for (rp_object* object = root; object && !indexes.short_of_memory;
         object = next_preorder(object)) {
        const rp_object* const own_kind = template_object(indexes, object, template_root);
        if (own_kind && object->name == own_kind->name && object != newcomer)
            note_bound_object(indexes, *tree, object);
        // Once a child is out of kind order, the tree's kind runs are off: no child needs a
        // kind.
        const rp_object* before = nullptr;
        for (rp_object* child = object->first_child; child && !indexes.short_of_memory;
             before = child, child = child->next_sibling) {
            const rp_object* kind =
                by_kind ? template_object(indexes, child, template_root) : nullptr;
            if (kind && (kind->parent != own_kind || !behind_earlier_kinds(indexes, child, kind)))
                kind = nullptr;
            by_kind = kind != nullptr;
            note_kept_child(indexes, root, child, before, kind);
        }
    }
}

rp_object* template_tree(index_set& indexes, const rp_object* object) noexcept {
    if (rp_object* const kept = root_of(indexes, object))
        return kept;
    const unkept_tree tree = unkept_tree_of(indexes, object);
    if (!tree.root || tree.objects >= trees_kept_from())
        return nullptr; // a large tree the index lost track of is left to the walk
    note_tree(indexes, tree.root, nullptr, false);
    return indexes.short_of_memory ? nullptr : tree.root;
}

bool note_object(rp_object* object, const rp_object* before, const rp_object* kind) noexcept {
    rp_object* reached = nullptr; // the root of the tree that reaches the threshold with it
    {
        const index_use use = index_use::for_upkeep();
        if (!use)
            return false;
        // A shallow tree the index does not keep is told by its root, in the small table of
        // trees, which spares a probe of the objects table, large while a large tree is held.
        const unkept_tree unkept = unkept_tree_of(*use, object);
        if (!unkept.root) {
            rp_object* const root = object->parent ? root_of(*use, object->parent) : nullptr;
            if (root)
                note_kept_child(*use, root, object, before, kind);
            return root != nullptr; // none: a large tree the index lost track of
        }
        if (unkept.objects != trees_kept_from())
            return false; // still small
        reached = unkept.root;
        if (kind) { // an instance grown by kind placement, bound to the kind's template
            note_tree(*use, reached, root_within(kind), true, object);
            return true;
        }
    }
    // A template, or a tree bound to the template its root names, if any.
    const rp_template* const bound = template_by_root(as_name(reached->name));
    const index_use use = index_use::existing();
    if (use)
        note_tree(*use, reached, bound && bound->root != reached ? bound->root : nullptr, false,
                  object);
    return true;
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
