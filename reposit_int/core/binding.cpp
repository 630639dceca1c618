// SPDX-License-Identifier: Apache-2.0
// Template binding: accesses and instances give up their name copies for the template's
// own strings, so that later operations compare names by identity.
#include "core/binding.h"

#include "core/heap.h"
#include "core/lists.h"
#include "core/lookup.h"
#include "core/memory.h"
#include "core/state.h"
#include "core/walk.h"
#include "index/indexes.h"

namespace rp {

namespace {

void share_name(char*& name, char* template_name) noexcept {
    heap::release_name(name, heap::name_charge::current);
    name = template_name;
}

const rp_object* up(const rp_object* object, const rp_object* root, int levels) noexcept {
    for (; levels > 0; --levels)
        object = object->parent ? object->parent : root;
    return object;
}

// The template whose root object has the name of the header's root. A root that carries the
// root string of the template its maker named already has its answer: no two templates
// share a root name.
template <class Header> rp_template* template_of_root(const Header* header) noexcept {
    const rp_template* const made_for = header->templ;
    if (made_for && made_for->root && header->root->name == made_for->root->name)
        return header->templ;
    return find_template_by_root(header->root->name);
}

// Whether the header is settled: bound through to its last object, or without a root (a
// root is only ever given while the call that made the header runs, before its pass). A
// header whose root names no template, or whose tree strays from it, stays to be tried again.
template <class Header> bool bind_header_tree(Header* header) noexcept {
    if (!header->root)
        return true;
    header->templ = template_of_root(header);
    if (!header->templ)
        return false;
    rp_object* const template_root = header->templ->root;
    const rp_object* counterpart = template_root;
    for (rp_object* object = header->root; object;) {
        counterpart = find_object_from(counterpart, object->name);
        if (!counterpart) // only for trees not built by the creators' rules
            return false;
        bind_object(object, counterpart);
        const preorder_step step = step_preorder(object);
        counterpart = up(counterpart, template_root, step.rise);
        object = step.next;
    }
    return true;
}

// A tree whose objects all carry their template's strings would only be walked: of binding
// it again, only the template link is left to set, and that comes out the same.
template <class Header> bool bind_settling(Header* header) noexcept {
    memory::make_current(header->counter);
    if (!index::fully_bound(header->root))
        return bind_header_tree(header);
    header->templ = template_of_root(header);
    return true;
}

// Binds the queue's headers in list order; the queue then starts at the first that did not
// settle.
template <class Header> void bind_queued(Header*& queue) noexcept {
    Header* first_unsettled = nullptr;
    for (Header* header = queue; header; header = header->next)
        if (!bind_settling(header) && !first_unsettled)
            first_unsettled = header;
    queue = first_unsettled;
}

template <class Header> Header* list_tail(Header* head) noexcept {
    return last_entry(head, index::last_header<Header>());
}

// A pass over every header would end with the last access's counter current, or the last
// instance's when there is no access.
void leave_last_counter_current() noexcept {
    if (const rp_access* last = list_tail(state.accesses))
        memory::make_current(last->counter);
    else if (const rp_instance* last_instance = list_tail(state.instances))
        memory::make_current(last_instance->counter);
}

// A settled header that heads the queue leaves it: the queue starts at the first header not yet
// settled, and every header behind that waits for the pass.
template <class Header> void bind_read(Header*& queue, Header* header) noexcept {
    if (bind_settling(header) && queue == header)
        queue = header->next;
}

template <class Header> void await(Header*& queue, Header* header) noexcept {
    if (!queue)
        queue = header;
}

template <class Header> void leave(Header*& queue, const Header* header) noexcept {
    if (queue == header)
        queue = header->next;
}

} // namespace

void bind_all_definitions() noexcept {
    bind_queued(state.unbound.instances);
    bind_queued(state.unbound.accesses);
    leave_last_counter_current();
}

void bind_read_definition(rp_access* access) noexcept {
    bind_read(state.unbound.accesses, access);
}

void bind_read_definition(rp_instance* instance) noexcept {
    bind_read(state.unbound.instances, instance);
}

void await_binding(rp_access* access) noexcept {
    await(state.unbound.accesses, access);
}

void await_binding(rp_instance* instance) noexcept {
    await(state.unbound.instances, instance);
}

void leave_binding(const rp_access* access) noexcept {
    leave(state.unbound.accesses, access);
}

void leave_binding(const rp_instance* instance) noexcept {
    leave(state.unbound.instances, instance);
}

void bind_object_name(rp_object* object, const rp_object* template_object) noexcept {
    if (object->name == template_object->name)
        return;
    share_name(object->name, template_object->name);
    index::note_bound(object);
}

void bind_object(rp_object* object, const rp_object* template_object) noexcept {
    if (object->name == template_object->name)
        return;
    bind_object_name(object, template_object);
    for (rp_attribute* attribute = object->attributes; attribute; attribute = attribute->next) {
        rp_attribute* counterpart = find_attribute(template_object, attribute->name);
        if (counterpart && attribute->name != counterpart->name)
            share_name(attribute->name, counterpart->name);
    }
}

void bind_tree(rp_access* access) noexcept {
    bind_header_tree(access);
}

void bind_tree(rp_instance* instance) noexcept {
    bind_header_tree(instance);
}

} // namespace rp
