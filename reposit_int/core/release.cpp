// SPDX-License-Identifier: Apache-2.0
// Release of definitions: children before parents, every byte wiped before it goes back.
#include "core/release.h"

#include "core/attribute_types.h"
#include "core/binding.h"
#include "core/heap.h"
#include "core/memory.h"
#include "core/read_files.h"
#include "core/state.h"
#include "index/indexes.h"

namespace rp {

namespace {

rp_object* leftmost_leaf(rp_object* object) noexcept {
    while (object->first_child)
        object = object->first_child;
    return object;
}

// Frees one object and leaves its children alone, so callers release those first. The index is
// told while the record is still intact.
void release_object(rp_object* object, bool owns_names) noexcept {
    index::forget_object(object);
    release_attributes(object, owns_names);
    if (owns_names)
        heap::release_name(object->name, heap::name_charge::current);
    heap::release_record(object);
}

// Postorder without recursion, so that trees of any depth release safely.
void release_tree(rp_object* root, bool owns_names) noexcept {
    // For a root with children A and B, where A has a child C, the order is C, A, B, root.
    // Climbing to a parent needs no new descent, since the last sibling has just gone and all its
    // children with it.
    if (!root)
        return;
    rp_object* object = leftmost_leaf(root);
    for (;;) {
        // Both links and the root test are taken before the release, which ends the record's life.
        rp_object* const sibling = object->next_sibling;
        rp_object* const parent = object->parent;
        const bool at_root = object == root;
        release_object(object, owns_names);
        // Stops here even if the root had a sibling or parent, so nothing outside this tree is
        // touched.
        if (at_root)
            return;
        if (sibling)
            object = leftmost_leaf(sibling);
        else
            object = parent;
    }
}

// Shared by all three header types. The link keeps pointing at the header until everything is
// released, then takes the successor saved at the start; a null link does nothing.
template <class Header> void release_definition(Header*& link, bool owns_names) noexcept {
    Header* const header = link;
    if (!header)
        return;
    Header* const successor = header->next;
    index::forget_header(header);
    // Buffers, objects and names released below are taken back from the current counter, so it has
    // to be this definition's own. Releasing the counter later leaves none current.
    memory::make_current(header->counter);
    release_tree(header->root, owns_names);
    // The header owns its name whatever owns_names says; that flag covers only object and
    // attribute names.
    heap::release_name(header->name, heap::name_charge::current);
    *header->counter = 0;
    memory::release_counter(header->counter);
    heap::release_record(header);
    link = successor;
}

} // namespace

// What the indexes noted of it while it was built (its attribute list) goes with it.
void release_unlinked_object(rp_object* object, bool owns_names) noexcept {
    release_object(object, owns_names);
}

long long value_buffer_bytes(std::int32_t type, long long count) noexcept {
    const attribute_type* const facts = type_of(type);
    return facts ? facts->buffer_bytes(count) : 0;
}

void release_value_buffer(rp_attribute* attribute) noexcept {
    if (!attribute->data)
        return;
    // The size is worked out again from type and value, so both must still be as they were when
    // the buffer was charged.
    const long long bytes =
        value_buffer_bytes(attribute->type, static_cast<long long>(attribute->value));
    heap::release_charged(attribute->data, static_cast<std::size_t>(bytes));
    attribute->data = nullptr;
}

void* renew_value_buffer(memory::owner owner, rp_attribute* attribute,
                         std::int32_t count) noexcept {
    owner.keep_books();
    release_value_buffer(attribute);
    attribute->value = 0;
    if (count <= 0)
        return nullptr;
    const long long bytes = value_buffer_bytes(attribute->type, count);
    return heap::obtain_charged(static_cast<std::size_t>(bytes));
}

void release_attributes(rp_object* object, bool with_names) noexcept {
    rp_attribute* attribute = object->attributes;
    // Detached first, so the object never points at attributes already released.
    object->attributes = nullptr;
    while (attribute) {
        rp_attribute* const next = attribute->next;
        release_value_buffer(attribute);
        if (with_names)
            heap::release_name(attribute->name, heap::name_charge::current);
        heap::release_record(attribute);
        attribute = next;
    }
}

void release_template(rp_template*& link) noexcept {
    release_definition(link, true);
}

void release_access(rp_access*& link) noexcept {
    // The binding is left while the header, its tree and its counter still exist.
    if (link)
        leave_binding(link);
    release_definition(link, false);
}

namespace {

void release_instance_records(rp_instance*& link) noexcept {
    if (link)
        leave_binding(link);
    release_definition(link, false);
}

} // namespace

// What the instance emptied goes back to the C heap, and from it to the system, so that a
// host that loads and drops models does not keep its largest one's memory.
void release_instance(rp_instance*& link) noexcept {
    release_instance_records(link);
    heap::give_back_emptied();
}

// The instances go without a give-back each: the caller gives back once, when all is gone.
void release_repository() noexcept {
    index::drop();
    while (state.instances)
        release_instance_records(state.instances);
    while (state.accesses)
        release_access(state.accesses);
    while (state.templates)
        release_template(state.templates);
    release_read_files();
}

} // namespace rp
