// SPDX-License-Identifier: Apache-2.0
// Indexes that come back: after they were dropped for want of memory, a later call makes them
// anew from the records, noting each record as its constructor and binding did, so that the
// lookups answer as before and no operation walks for good.
#include "index/indexes.h"

#include "core/walk.h"
#include "index/index_set.h"

#include <cassert>
#include <type_traits>

namespace rp::index {

namespace {

bool lost() noexcept {
    return state.indexes_phase == index_phase::lost;
}

template <class Header> void note_list(Header* head) noexcept {
    for (Header* header = head; header && !lost(); header = header->next)
        note_header(header);
}

// Notes the long attribute lists of the objects of the tree under `root`.
void note_long_lists(rp_object* root) noexcept {
    for (rp_object* object = root; object && !lost(); object = next_preorder(object)) {
        std::size_t attributes = 0;
        rp_attribute* last = nullptr;
        for (rp_attribute* a = object->attributes; a; a = a->next, ++attributes)
            last = a;
        if (attributes >= long_attribute_list)
            note_attribute(object, last, attributes);
    }
}

// Notes one definition's tree as it was built: its long attribute lists, and the tree itself
// when it is large enough to be kept. `template_root` is that of the template an access or
// instance is bound to (null for a template and for a tree not bound); an instance's
// children placed by kind are noted with their kind.
void note_definition(rp_object* root, const rp_object* template_root, bool instance) noexcept {
    note_long_lists(root);
    const std::int64_t threshold = trees_kept_from();
    if (lost() || objects_up_to(root, threshold) < threshold)
        return;
    if (const index_use use = index_use::existing())
        note_tree(*use, root, template_root, instance && template_root);
}

template <class Header> const rp_object* bound_template_root(const Header* header) noexcept {
    return header->templ ? header->templ->root : nullptr;
}
const rp_object* bound_template_root(const rp_template*) noexcept {
    return nullptr;
}

// Notes the tree of every definition of one list that has a root.
template <class Header> void note_definitions(Header* head) noexcept {
    for (Header* header = head; header && !lost(); header = header->next)
        if (header->root)
            note_definition(header->root, bound_template_root(header),
                            std::is_same_v<Header, rp_instance>);
}

} // namespace

void rebuild() noexcept {
    // Only the first index use of a call comes here, a lookup before any record changed:
    // the records are whole and no set holds part of them.
    assert(!state.indexes && state.indexes_phase == index_phase::due);
    state.indexes_phase = index_phase::absent; // the first record noted makes the set
    note_list(state.templates);
    note_list(state.accesses);
    note_list(state.instances);
    for (rp_read_file* entry = state.read_files; entry && !lost(); entry = entry->next)
        note_path(entry);
    // Templates first: the trees bound to them look up their objects.
    note_definitions(state.templates);
    note_definitions(state.accesses);
    note_definitions(state.instances);
    if (!lost())
        ++state.index_rebuilds;
}

} // namespace rp::index
