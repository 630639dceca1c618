// SPDX-License-Identifier: Apache-2.0
// Indexes that come back: after they were dropped for want of memory, a later call makes them
// anew from the records, noting each record as its constructor and binding did, so that the
// lookups answer as before and no operation walks for good.
#include "core/indexes.h"

#include "core/index_set.h"
#include "core/lookup.h"
#include "core/names.h"
#include "core/walk.h"

namespace rp::index {

namespace {

bool lost() noexcept {
    return state.indexes_lost;
}

template <class Header> void note_list(Header* head) noexcept {
    for (Header* header = head; header && !lost(); header = header->next)
        note_header(header);
}

// The template object of `object`, an object of a tree bound to the template of root
// `template_root`: the one of its name, which the template holds once.
const rp_object* template_object(const rp_object* object, const rp_object* template_root) noexcept {
    return template_root ? rp::find_object_from(template_root, as_name(object->name)) : nullptr;
}

// Whether `child` of an instance stands where kind placement puts a child of `kind`, given
// the children of its parent noted so far.
bool kind_placed(const rp_object* child, const rp_object* kind) noexcept {
    const index_use use = index_use::existing();
    return use && behind_earlier_kinds(*use, child, kind);
}

// Notes one tree as it was built: each object's children in sibling order, each behind the
// one before it, parents before their children. `template_root` is that of the template an
// access or instance is bound to (null for a template and for a tree not bound); an instance's
// children placed by kind are noted with their kind, and the objects that carry their template
// object's string as bound.
void note_tree(rp_object* root, const rp_object* template_root, bool instance) noexcept {
    note_object(root, nullptr, nullptr);
    // Once a child is out of kind order, the tree's kind runs are off: no child needs a kind.
    bool by_kind = instance && template_root;
    for (rp_object* object = root; object && !lost(); object = next_preorder(object)) {
        const rp_object* const own_kind = template_object(object, template_root);
        if (own_kind && object->name == own_kind->name)
            note_bound(object);
        std::size_t attributes = 0;
        rp_attribute* last = nullptr;
        for (rp_attribute* a = object->attributes; a; a = a->next, ++attributes)
            last = a;
        if (attributes >= long_attribute_list)
            note_attribute(object, last, attributes);
        const rp_object* before = nullptr;
        for (rp_object* child = object->first_child; child && !lost();
             before = child, child = child->next_sibling) {
            const rp_object* kind = by_kind ? template_object(child, template_root) : nullptr;
            if (kind && (kind->parent != own_kind || !kind_placed(child, kind)))
                kind = nullptr;
            by_kind = kind != nullptr;
            note_object(child, before, kind);
        }
    }
}

template <class Header> const rp_object* bound_template_root(const Header* header) noexcept {
    return header->templ ? header->templ->root : nullptr;
}

} // namespace

void rebuild() noexcept {
    state.indexes_lost = false;
    note_list(state.templates);
    note_list(state.accesses);
    note_list(state.instances);
    for (rp_read_file* entry = state.read_files; entry && !lost(); entry = entry->next)
        note_path(entry);
    // Templates first: the trees bound to them look up their objects.
    for (rp_template* t = state.templates; t && !lost(); t = t->next)
        if (t->root)
            note_tree(t->root, nullptr, false);
    for (rp_access* a = state.accesses; a && !lost(); a = a->next)
        if (a->root)
            note_tree(a->root, bound_template_root(a), false);
    for (rp_instance* i = state.instances; i && !lost(); i = i->next)
        if (i->root)
            note_tree(i->root, bound_template_root(i), true);
    if (!lost())
        ++state.index_rebuilds;
}

} // namespace rp::index
