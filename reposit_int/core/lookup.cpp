// SPDX-License-Identifier: Apache-2.0
// Lookups by name, without regard to letter case: definitions, attributes, objects.
#include "core/lookup.h"

#include "core/lists.h"
#include "core/names.h"
#include "core/state.h"
#include "core/walk.h"
#include "index/indexes.h"

namespace rp {

// Each lookup asks its index first and walks only when the index declines.

rp_template* find_template(std::string_view name) noexcept {
    const std::optional<rp_template*> found = index::find_header<rp_template>(name);
    return found ? *found : find_by_name(state.templates, name);
}

rp_access* find_access(std::string_view name) noexcept {
    const std::optional<rp_access*> found = index::find_header<rp_access>(name);
    return found ? *found : find_by_name(state.accesses, name);
}

rp_instance* find_instance(std::string_view name) noexcept {
    const std::optional<rp_instance*> found = index::find_header<rp_instance>(name);
    return found ? *found : find_by_name(state.instances, name);
}

rp_template* find_template_by_root(std::string_view root_name) noexcept {
    if (const std::optional<rp_template*> found = index::find_template_by_root(root_name))
        return *found;
    return find_by_root_name(state.templates, root_name);
}

template <class Header> void expect_definition(std::string_view name) noexcept {
    index::expect_header<Header>(name);
}
template void expect_definition<rp_template>(std::string_view) noexcept;
template void expect_definition<rp_access>(std::string_view) noexcept;
template void expect_definition<rp_instance>(std::string_view) noexcept;

void expect_template_root(std::string_view root_name) noexcept {
    index::expect_template_root(root_name);
}

// The index keeps only long lists: the first few attributes are walked before it is asked.
rp_attribute* find_attribute(const rp_object* object, std::string_view name) noexcept {
    if (!object)
        return nullptr;
    rp_attribute* attribute = object->attributes;
    for (std::size_t passed = 0; attribute && passed < policy::walked_attributes;
         ++passed, attribute = attribute->next)
        if (same_name(attribute->name, name))
            return attribute;
    if (!attribute)
        return nullptr;
    if (const std::optional<rp_attribute*> found = index::find_attribute(object, name))
        return *found;
    return find_by_name(attribute, name);
}

rp_attribute* find_long_list_attribute(const rp_object* object, rp_attribute* from,
                                       const char* name, const rp_attribute* after) noexcept {
    if (const std::optional<rp_attribute*> found =
            index::find_attribute_by_identity(object, name, after))
        return *found;
    for (rp_attribute* attribute = from; attribute; attribute = attribute->next)
        if (attribute->name == name)
            return attribute;
    return nullptr;
}

namespace {

template <class Object> Object* walk_from(Object* cursor, std::string_view name) noexcept {
    for (Object* object = cursor; object; object = next_preorder(object))
        if (same_name(object->name, name))
            return object;
    return nullptr;
}

template <class Object> Object* find_from(Object* cursor, std::string_view name) noexcept {
    if (const std::optional<rp_object*> found = index::find_object_from(cursor, name))
        return *found;
    return walk_from(cursor, name);
}

} // namespace

rp_object* find_object_from(rp_object* cursor, std::string_view name) noexcept {
    return find_from(cursor, name);
}

const rp_object* find_object_from(const rp_object* cursor, std::string_view name) noexcept {
    return find_from(cursor, name);
}

rp_object* find_object_in_small_tree(rp_object* cursor, std::string_view name) noexcept {
    return walk_from(cursor, name);
}

const rp_object* find_object_in_small_tree(const rp_object* cursor,
                                           std::string_view name) noexcept {
    return walk_from(cursor, name);
}

bool holds_object(const rp_object* root, const rp_object* handle) noexcept {
    if (const std::optional<bool> indexed = index::holds(root, handle))
        return *indexed;
    for (const rp_object* object = root; object; object = next_preorder(object))
        if (object == handle)
            return true;
    return false;
}

rp_instance*& link_to(const rp_instance* instance) noexcept {
    if (const std::optional<rp_instance*> previous = index::previous(instance))
        return *previous ? (*previous)->next : state.instances;
    rp_instance** link = &state.instances;
    while (*link != instance)
        link = &(*link)->next;
    return *link;
}

// Where the kind index knows the parent's children it starts at the first child of the kind
// and stops after its run; otherwise it walks the parent's subtree. The same objects come out:
// children stay grouped by kind, and in a tree that mirrors its template no object below a
// child is of the child's kind.
objects_of_kind::objects_of_kind(rp_object* parent, const rp_object* kind) noexcept
    : at_(parent), name_(as_name(kind->name)) {
    if (const std::optional<rp_object*> first = index::first_of_kind(parent, kind)) {
        at_ = *first;
        in_run_ = true;
    } else {
        end_ = after_subtree(parent);
    }
}

// Where the children are known to stand as runs of one name, the child after one of a run is
// the next of that name or none at all.
rp_object* next_child_named(const rp_object* parent, const rp_object* previous, const char* name,
                            const rp_object* template_root) noexcept {
    if (!previous)
        return first_child_named(parent, name, template_root, nullptr);
    rp_object* const next = previous->next_sibling;
    if (has_name(previous, name) && index::children_grouped(parent, template_root))
        return next && has_name(next, name) ? next : nullptr;
    for (rp_object* child = next; child; child = child->next_sibling)
        if (has_name(child, name))
            return child;
    return nullptr;
}

// Where the children stand as runs of one name, a child of the name whose predecessor has
// another starts the one run of its name; otherwise the kind index knows where the run starts.
rp_object* first_child_named(const rp_object* parent, const char* name,
                             const rp_object* template_root, const rp_object* after) noexcept {
    rp_object* const hinted = after ? after->next_sibling : nullptr;
    if (hinted && has_name(hinted, name) && !has_name(after, name) &&
        index::children_grouped(parent, template_root))
        return hinted;
    if (const std::optional<index::child_run> run =
            index::run_named(parent, template_root, as_name(name)))
        return run->first;
    for (rp_object* child = parent->first_child; child; child = child->next_sibling)
        if (has_name(child, name))
            return child;
    return nullptr;
}

// Where every object of the tree carries its template object's string and the template's
// names are unique, equal text means that one string: the objects listed under it are the
// answer, and a name the template lacks has none.
objects_named::objects_named(rp_object* root, const rp_object* template_root,
                             std::string_view name) noexcept
    : walk_(root), name_(name) {
    if (!template_root || !index::fully_bound(root))
        return;
    const std::optional<rp_object*> kind = index::find_object_from(template_root, name);
    if (!kind)
        return;
    if (!*kind) {
        walk_ = nullptr;
        return;
    }
    if (const auto listed = index::bound_objects(root, template_root, (*kind)->name)) {
        listed_ = listed->data();
        listed_end_ = listed->data() + listed->size();
        walk_ = nullptr;
    }
}

} // namespace rp
