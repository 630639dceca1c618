// SPDX-License-Identifier: Apache-2.0
// Constructors of headers, objects and attributes, each charging its owner's memory counter.
#include "core/constructors.h"

#include "core/binding.h"
#include "core/heap.h"
#include "core/lists.h"
#include "core/memory.h"
#include "core/names.h"
#include "core/policy.h"
#include "core/release.h"
#include "core/state.h"
#include "index/indexes.h"

namespace rp {

namespace {

template <class Header>
Header* append_header(Header*& head, Header* tail, std::string_view name,
                      std::int64_t header_cost) noexcept {
    auto* header = heap::obtain_record<Header>();
    if (!header)
        return nullptr;
    header->counter = memory::new_counter(header_cost);
    if (header->counter) {
        const memory::current_in_scope own(header->counter); // the name is the header's cost
        header->name = heap::copy_name(name, heap::name_charge::current);
    }
    if (!header->name) {
        if (header->counter)
            memory::release_counter(header->counter);
        heap::release_record(header);
        return nullptr;
    }
    append_after(head, tail, header);
    index::note_header(header);
    return header;
}

// An unlinked object named `name`, bound from the start where `origin` allows it, with the
// unset attributes `origin` asks for; null, with nothing kept, when the heap runs out.
rp_object* new_object(memory::owner owner, std::string_view name, object_origin origin) noexcept {
    owner.keep_books();
    const rp_object* const counterpart = origin.counterpart;
    const bool bound = counterpart && as_name(counterpart->name) == name;
    auto* object =
        bound ? heap::obtain_record<rp_object>()
              : heap::obtain_named_record(&rp_object::name, name, heap::name_charge::current);
    if (!object)
        return nullptr;
    object->tag = object_tag;
    if (bound)
        object->name = counterpart->name;
    if (origin.attributes == unset_attributes::none || !counterpart)
        return object;
    bool complete = true;
    attribute_tail tail;
    for (const rp_attribute* a = counterpart->attributes; complete && a; a = a->next) {
        const auto type = static_cast<attr_type>(a->type);
        complete = (bound ? add_bound_attribute(owner, object, a, type, &tail)
                          : add_attribute(owner, object, a->name, type, &tail)) != nullptr;
    }
    if (!complete) {
        release_unlinked_object(object, !bound);
        return nullptr;
    }
    return object;
}

// Tells the indexes of a new object once it is linked, and of its template string if it
// carries one already.
void note_new_object(rp_object* object, const rp_object* before, const rp_object* kind,
                     object_origin origin) noexcept {
    const bool kept = index::note_object(object, before, kind);
    if (kept && origin.counterpart && object->name == origin.counterpart->name)
        index::note_bound(object);
}

// Links `child` under `parent` right after `before`, or in front when `before` is null.
void link_child(rp_object* parent, rp_object* before, rp_object* child) noexcept {
    child->parent = parent;
    rp_object*& link = before ? before->next_sibling : parent->first_child;
    child->next_sibling = link;
    link = child;
}

// Appends `attribute` at the tail of `object`'s list. A tail the caller knows serves first;
// otherwise a short list is walked and the index never asked; past its first few attributes,
// the index's last attribute serves, or the walk goes on to the end.
void link_attribute(rp_object* object, rp_attribute* attribute, attribute_tail* tail) noexcept {
    std::size_t before = 0; // attributes passed
    rp_attribute** link = &object->attributes;
    if (tail && tail->last && !tail->last->next) {
        link = &tail->last->next;
        before = tail->count;
    }
    for (; *link && before < policy::walked_attributes; link = &(*link)->next)
        ++before;
    if (*link) {
        if (const std::optional<rp_attribute*> last = index::last_attribute(object); last && *last)
            link = &(*last)->next;
        else
            for (; *link; link = &(*link)->next)
                ++before;
    }
    *link = attribute;
    if (tail)
        *tail = {attribute, before + 1};
    if (before + 1 >= policy::kept_attribute_list)
        index::note_attribute(object, attribute, before + 1);
}

// Gives a new attribute record its type and unset value and appends it to `object`'s list.
rp_attribute* append_unset(rp_object* object, rp_attribute* attribute, attr_type type,
                           attribute_tail* tail) noexcept {
    attribute->type = static_cast<std::int32_t>(type);
    attribute->value = unset_value(type);
    link_attribute(object, attribute, tail);
    return attribute;
}

} // namespace

rp_template* append_template(std::string_view name) noexcept {
    return append_header(state.templates, index::last_header<rp_template>(), name,
                         memory::template_header);
}

rp_access* append_access(std::string_view name) noexcept {
    rp_access* const access = append_header(state.accesses, index::last_header<rp_access>(), name,
                                            memory::definition_header);
    await_binding(access);
    return access;
}

rp_instance* append_instance(std::string_view name) noexcept {
    rp_instance* const instance = append_header(state.instances, index::last_header<rp_instance>(),
                                                name, memory::definition_header);
    await_binding(instance);
    return instance;
}

rp_object* make_root_object(memory::owner owner, std::string_view name,
                            object_origin origin) noexcept {
    rp_object* const root = new_object(owner, name, origin);
    if (!root)
        return nullptr;
    note_new_object(root, nullptr, nullptr, origin);
    return root;
}

rp_object* child_at_position(const rp_object* parent, std::int32_t position) noexcept {
    if (!parent->first_child || position <= 0)
        return nullptr;
    if (const std::optional<rp_object*> last = index::child_at_or_after(parent, position))
        return *last;
    rp_object* before = parent->first_child;
    for (std::int32_t step = 1; step < position && before->next_sibling; ++step)
        before = before->next_sibling;
    return before;
}

rp_object* make_child_object(memory::owner owner, rp_object* parent, std::string_view name,
                             std::int32_t position, object_origin origin) noexcept {
    return make_child_after(owner, parent, child_at_position(parent, position), name, nullptr,
                            origin);
}

rp_object* make_child_after(memory::owner owner, rp_object* parent, rp_object* before,
                            std::string_view name, const rp_object* kind,
                            object_origin origin) noexcept {
    rp_object* const child = new_object(owner, name, origin);
    if (!child)
        return nullptr;
    link_child(parent, before, child);
    note_new_object(child, before, kind, origin);
    return child;
}

rp_attribute* add_attribute(memory::owner owner, rp_object* object, std::string_view name,
                            attr_type type, attribute_tail* tail) noexcept {
    if (!object)
        return nullptr;
    owner.keep_books();
    auto* attribute =
        heap::obtain_named_record(&rp_attribute::name, name, heap::name_charge::current);
    return attribute ? append_unset(object, attribute, type, tail) : nullptr;
}

rp_attribute* add_bound_attribute(memory::owner owner, rp_object* object,
                                  const rp_attribute* counterpart, attr_type type,
                                  attribute_tail* tail) noexcept {
    if (!object)
        return nullptr;
    owner.keep_books(); // a bound attribute costs its record alone
    auto* attribute = heap::obtain_record<rp_attribute>();
    if (!attribute)
        return nullptr;
    attribute->name = counterpart->name;
    return append_unset(object, attribute, type, tail);
}

} // namespace rp
