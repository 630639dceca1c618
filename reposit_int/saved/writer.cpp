// SPDX-License-Identifier: Apache-2.0
// The text of a saved file: the format line, one block per instance with a line per object
// and per attribute, and the last line that counts them.
#include "saved/writer.h"

#include "core/attribute_types.h"
#include "core/lookup.h"
#include "core/names.h"
#include "core/numbers.h"
#include "core/state.h"
#include "core/walk.h"
#include "saved/text.h"
#include "transfer/values.h"

#include <type_traits>
#include <utility>

namespace rp::saved {

namespace {

struct file_counts {
    long long instances = 0;
    long long objects = 0;
    long long attributes = 0;
};

template <class Element> void put_element(output& out, Element value) noexcept {
    if constexpr (std::is_same_v<Element, double>)
        out.put_real(value);
    else
        out.put_integer(value);
}

// The count, then each element after a space.
template <class Element> void put_elements(output& out, const void* data, std::int32_t count) {
    out.put_integer(count);
    const auto* const elements = static_cast<const Element*>(data);
    for (std::int32_t i = 0; i < count; ++i) {
        out.put(' ');
        put_element(out, elements[i]);
    }
}

// Integer and Enum values are whole 32-bit numbers (the library stores no other), Reals any
// double; a String's length and bytes, an array's count and elements. Without data a String or
// array has count 0, which is all its value field can then hold.
void put_value(output& out, const rp_attribute& attribute) noexcept {
    switch (static_cast<attr_type>(attribute.type)) {
    case attr_type::integer:
    case attr_type::enumeration:
        out.put_integer(truncate_to_int32(attribute.value));
        return;
    case attr_type::real:
        out.put_real(attribute.value);
        return;
    case attr_type::string: {
        const std::int32_t length = element_count(attribute);
        out.put_integer(length);
        out.put(' ');
        out.put_quoted(
            {static_cast<const char*>(attribute.data), static_cast<std::size_t>(length)});
        return;
    }
    case attr_type::intarray:
        put_elements<std::int32_t>(out, attribute.data, element_count(attribute));
        return;
    case attr_type::realarray:
        put_elements<double>(out, attribute.data, element_count(attribute));
        return;
    }
}

void put_attribute(output& out, const rp_attribute& attribute, int depth) noexcept {
    const attribute_type* const type = type_of(attribute.type);
    if (!type)
        return; // no record holds another code; nothing could restore it
    out.put_spaces(depth + 2);
    out.put(type->keyword);
    out.put(' ');
    out.put_name(as_name(attribute.name));
    out.put(' ');
    put_value(out, attribute);
    out.put('\n');
}

// Each object at depth d stands on a line indented d + 1 spaces, its attributes d + 2, in
// preorder: the indentation alone says where an object hangs.
void put_tree(output& out, const rp_object* root, file_counts& counts) noexcept {
    int depth = 0;
    for (const rp_object* object = root; object;) {
        out.put_spaces(depth + 1);
        out.put(object_word);
        out.put(' ');
        out.put_name(as_name(object->name));
        out.put('\n');
        ++counts.objects;
        for (const rp_attribute* a = object->attributes; a; a = a->next, ++counts.attributes)
            put_attribute(out, *a, depth);
        const preorder_step step = step_preorder(object);
        depth += step.rise == 0 ? 1 : 1 - step.rise;
        object = step.next;
    }
}

// The template an instance with a root is bound to; binding sets it after every read.
const rp_template* template_of(const rp_instance& instance) noexcept {
    if (instance.templ || !instance.root)
        return instance.templ;
    return find_template_by_root(as_name(instance.root->name));
}

void put_instance(output& out, const rp_instance& instance, file_counts& counts) noexcept {
    out.put(instance_word);
    out.put(' ');
    out.put_name(as_name(instance.name));
    const rp_template* const templ = template_of(instance);
    if (instance.root && templ) {
        out.put(' ');
        out.put_name(as_name(templ->name));
    }
    out.put('\n');
    ++counts.instances;
    if (instance.root && templ)
        put_tree(out, instance.root, counts);
}

void put_end(output& out, const file_counts& counts) noexcept {
    out.put(end_word);
    for (const auto& [count, word] :
         {std::pair{counts.instances, instances_word}, std::pair{counts.objects, objects_word},
          std::pair{counts.attributes, attributes_word}}) {
        out.put(' ');
        out.put_integer(count);
        out.put(' ');
        out.put(word);
    }
    out.put('\n');
}

} // namespace

void write_saved(output& out, const rp_instance* only) noexcept {
    file_counts counts;
    out.put(format_line);
    out.put('\n');
    if (only)
        put_instance(out, *only, counts);
    else
        for (const rp_instance* instance = state.instances; instance; instance = instance->next)
            put_instance(out, *instance, counts);
    put_end(out, counts);
}

} // namespace rp::saved
