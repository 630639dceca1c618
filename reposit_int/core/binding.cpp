// Template binding: accesses and instances give up their name copies for the template's
// own strings, so that later operations compare names by identity.
#include "core/binding.h"

#include "core/heap.h"
#include "core/indexes.h"
#include "core/lookup.h"
#include "core/memory.h"
#include "core/state.h"
#include "core/walk.h"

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

template <class Header> void bind_header_tree(Header* header) noexcept {
    if (!header->root)
        return;
    header->templ = find_template_by_root(header->root->name);
    if (!header->templ)
        return;
    rp_object* const template_root = header->templ->root;
    const rp_object* counterpart = template_root;
    for (rp_object* object = header->root; object;) {
        counterpart = find_object_from(counterpart, object->name);
        if (!counterpart) // only for trees not built by the creators' rules
            return;
        bind_object(object, counterpart);
        const preorder_step step = step_preorder(object);
        counterpart = up(counterpart, template_root, step.rise);
        object = step.next;
    }
}

// A tree whose objects all carry their template's strings would only be walked: of binding
// it again, only the template link is left to set, and that comes out the same.
template <class Header> void bind_all(Header* head) noexcept {
    for (Header* header = head; header; header = header->next) {
        memory::make_current(header->counter);
        if (index::fully_bound(header->root))
            header->templ = find_template_by_root(header->root->name);
        else
            bind_header_tree(header);
    }
}

} // namespace

void bind_all_definitions() noexcept {
    bind_all(state.instances);
    bind_all(state.accesses);
}

void bind_object(rp_object* object, const rp_object* template_object) noexcept {
    if (object->name == template_object->name)
        return;
    share_name(object->name, template_object->name);
    index::note_bound(object);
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
