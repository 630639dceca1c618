// Constructors of headers, objects and attributes, charging the current memory counter.
#include "core/constructors.h"

#include "core/heap.h"
#include "core/lists.h"
#include "core/memory.h"
#include "core/state.h"

namespace rp {

namespace {

template <class Header>
Header* append_header(Header*& head, std::string_view name, std::int64_t header_cost) noexcept {
    auto* header = heap::obtain_record<Header>();
    header->name = heap::copy_name(name);
    header->counter = memory::new_counter(header_cost + memory::name_cost(header->name));
    append_to_list(head, header);
    return header;
}

rp_object* new_object(std::string_view name) noexcept {
    auto* object = heap::obtain_record<rp_object>();
    object->tag = object_tag;
    object->name = heap::copy_name(name);
    memory::charge(memory::object_record + memory::name_cost(object->name));
    return object;
}

void place_child(rp_object* parent, rp_object* child, std::int32_t position) noexcept {
    child->parent = parent;
    if (!parent->first_child || position <= 0) {
        child->next_sibling = parent->first_child;
        parent->first_child = child;
        return;
    }
    rp_object* before = parent->first_child;
    for (std::int32_t step = 1; step < position && before->next_sibling; ++step)
        before = before->next_sibling;
    child->next_sibling = before->next_sibling;
    before->next_sibling = child;
}

} // namespace

rp_template* append_template(std::string_view name) noexcept {
    return append_header(state.templates, name, memory::template_header);
}

rp_access* append_access(std::string_view name) noexcept {
    return append_header(state.accesses, name, memory::definition_header);
}

rp_instance* append_instance(std::string_view name) noexcept {
    return append_header(state.instances, name, memory::definition_header);
}

rp_object* make_root_object(std::string_view name) noexcept {
    return new_object(name);
}

rp_object* make_child_object(rp_object* parent, std::string_view name,
                             std::int32_t position) noexcept {
    rp_object* child = new_object(name);
    place_child(parent, child, position);
    return child;
}

rp_attribute* add_attribute(rp_object* object, std::string_view name, attr_type type) noexcept {
    if (!object)
        return nullptr;
    auto* attribute = heap::obtain_record<rp_attribute>();
    attribute->name = heap::copy_name(name);
    attribute->type = static_cast<std::int32_t>(type);
    attribute->value = unset_value(type);
    memory::charge(memory::attribute_record + memory::name_cost(attribute->name));
    append_to_list(object->attributes, attribute);
    return attribute;
}

} // namespace rp
