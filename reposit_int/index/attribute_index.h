// SPDX-License-Identifier: Apache-2.0
// The side index of long attribute lists: per object of many attributes, its last attribute
// and its attributes by folded name.
#pragma once

#include "core/records.h"
#include "index/index_keys.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rp::index {

// Keyed by the attribute's own name, which binding may swap for the template's string of the
// same text: the folded hash and the comparison come out the same.
using attribute_names = flat_table<hashed_key<rp_attribute>>;

// What the index keeps of an object with a long attribute list.
struct attribute_list {
    const rp_object* object;
    rp_attribute* last;     // the attribute without a successor
    std::size_t count;      // attributes in the list
    attribute_names* names; // the first attribute of each folded name
    bool unique;            // no two attributes share a name, letter case aside
};

struct index_set;

// Drops what the attribute index keeps of `object`.
void forget_attributes(index_set& indexes, const rp_object* object) noexcept;

} // namespace rp::index
