// SPDX-License-Identifier: Apache-2.0
// What an access selects in one instance object, and which transfer set each attribute uses.
#pragma once

#include "core/attribute_types.h"
#include "core/lookup.h"
#include "core/records.h"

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

// Hands `attribute` to `scalar` (a type without a buffer) or `buffer` (one with) together
// with the set its type travels in; unknown type codes are passed over.
template <class Ints, class Reals, class Chars, class Scalar, class Buffer>
void serve(rp_attribute& attribute, Ints& ints, Reals& reals, Chars& chars, Scalar&& scalar,
           Buffer&& buffer) {
    const attribute_type* const type = type_of(attribute.type);
    if (!type)
        return;
    const auto hand = [&](auto& set) {
        if (type->owns_buffer())
            buffer(attribute, set);
        else
            scalar(attribute, set);
    };
    switch (type->travels_in) {
    case value_array::ints:
        return hand(ints);
    case value_array::reals:
        return hand(reals);
    case value_array::chars: // characters travel only as buffers
        return buffer(attribute, chars);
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

} // namespace rp
