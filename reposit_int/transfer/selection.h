// SPDX-License-Identifier: Apache-2.0
// What an access selects in one instance object, and which transfer set each attribute uses.
#pragma once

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

// Hands `attribute` to `scalar` (Integer, Enum, Real) or `buffer` (String, Intarray,
// Realarray) together with the set of its kind of value; unknown type codes are passed over.
template <class Ints, class Reals, class Chars, class Scalar, class Buffer>
void serve(rp_attribute& attribute, Ints& ints, Reals& reals, Chars& chars, Scalar&& scalar,
           Buffer&& buffer) {
    switch (static_cast<attr_type>(attribute.type)) {
    case attr_type::integer:
    case attr_type::enumeration:
        scalar(attribute, ints);
        break;
    case attr_type::real:
        scalar(attribute, reals);
        break;
    case attr_type::string:
        buffer(attribute, chars);
        break;
    case attr_type::intarray:
        buffer(attribute, ints);
        break;
    case attr_type::realarray:
        buffer(attribute, reals);
        break;
    default:
        break;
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
