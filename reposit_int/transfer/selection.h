// SPDX-License-Identifier: Apache-2.0
// What an access selects in one instance object, and which transfer set each attribute uses.
#pragma once

#include "core/attribute_types.h"
#include "core/lookup.h"
#include "core/records.h"
#include "transfer/pair_walk.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace rp {

// Each attribute of `instance_object` that an attribute of `access_object` selects, in the
// access's order: the first one carrying the same name string. An access mostly selects in
// the instance's order, so each search starts from the last one found.
template <class Action>
void for_each_selected(rp_object* instance_object, const rp_object* access_object, Action&& act) {
    const rp_attribute* last = nullptr;
    for (const rp_attribute* selector = access_object->attributes; selector;
         selector = selector->next)
        if (rp_attribute* attribute =
                find_attribute_by_identity(instance_object, selector->name, last)) {
            act(*attribute);
            last = attribute;
        }
}

// How a transfer serves an attribute: as a scalar or a buffer, in one of the three sets.
enum class transfer_way : std::uint8_t {
    none,
    int_scalar,
    real_scalar,
    int_buffer,
    real_buffer,
    char_buffer
};

constexpr transfer_way way_of(const attribute_type& type) noexcept {
    switch (type.travels_in) {
    case value_array::ints:
        return type.owns_buffer() ? transfer_way::int_buffer : transfer_way::int_scalar;
    case value_array::reals:
        return type.owns_buffer() ? transfer_way::real_buffer : transfer_way::real_scalar;
    case value_array::chars: // characters travel only as buffers
        return transfer_way::char_buffer;
    }
    return transfer_way::none;
}

// The way of each type code, worked out from the type table once: transfers ask it for every
// attribute they serve, and one load and one switch cost least.
inline constexpr auto transfer_ways = [] {
    std::array<transfer_way, attribute_types.size() + 1> ways{}; // code 0 names no type
    for (const attribute_type& type : attribute_types)
        ways[static_cast<std::size_t>(type.code)] = way_of(type);
    return ways;
}();

// Hands `attribute` to `scalar` (a type without a buffer) or `buffer` (one with) together
// with the set its type travels in; unknown type codes are passed over.
template <class Ints, class Reals, class Chars, class Scalar, class Buffer>
void serve(rp_attribute& attribute, Ints& ints, Reals& reals, Chars& chars, Scalar&& scalar,
           Buffer&& buffer) {
    const auto code = static_cast<std::uint32_t>(attribute.type);
    switch (code < transfer_ways.size() ? transfer_ways[code] : transfer_way::none) {
    case transfer_way::int_scalar:
        return scalar(attribute, ints);
    case transfer_way::real_scalar:
        return scalar(attribute, reals);
    case transfer_way::int_buffer:
        return buffer(attribute, ints);
    case transfer_way::real_buffer:
        return buffer(attribute, reals);
    case transfer_way::char_buffer:
        return buffer(attribute, chars);
    case transfer_way::none:
        return;
    }
}

// serve() for every attribute that `access_object` selects in `instance_object`.
template <class Ints, class Reals, class Chars, class Scalar, class Buffer>
void serve_selected(rp_object* instance_object, const rp_object* access_object, Ints& ints,
                    Reals& reals, Chars& chars, Scalar&& scalar, Buffer&& buffer) {
    for_each_selected(instance_object, access_object, [&](rp_attribute& attribute) {
        serve(attribute, ints, reals, chars, scalar, buffer);
    });
}

// serve_selected() for every pair of the walk from (`instance_object`, `access_object`), in
// transfer order.
template <class Ints, class Reals, class Chars, class Scalar, class Buffer>
void serve_walk(rp_object* instance_object, const rp_object* access_object,
                const rp_object* template_root, Ints& ints, Reals& reals, Chars& chars,
                Scalar&& scalar, Buffer&& buffer) {
    walk_pairs(instance_object, access_object, template_root,
               [&](rp_object* i, const rp_object* a) {
                   serve_selected(i, a, ints, reals, chars, scalar, buffer);
               });
}

} // namespace rp
