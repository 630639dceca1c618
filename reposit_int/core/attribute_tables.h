// The side index of long attribute lists: per object of many attributes, its last attribute
// and its attributes by folded name. Only the index code includes this.
#pragma once

#include "core/flat_table.h"
#include "core/names.h"
#include "core/records.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rp::index {

// Lists shorter than this are walked: a few pointer steps cost less than a hash.
inline constexpr std::size_t indexed_attributes = 8;

// One attribute with the hash of its folded name: lists of many attributes are probed for
// names that mostly differ, and the stored hash turns those probes away without reading the
// records' names.
struct named_attribute {
    rp_attribute* attribute;
    std::uint64_t hash;
};

// A name looked for, with its hash.
struct hashed_name {
    std::string_view name;
    std::uint64_t hash;
};

// Keyed by the attribute's own name, which binding may swap for the template's string of the
// same text: the folded hash and the comparison come out the same.
struct attribute_key {
    using entry = named_attribute;
    static const named_attribute* key_of(const named_attribute& e) noexcept {
        return e.attribute ? &e : nullptr;
    }
    static std::uint64_t hash(const named_attribute* e) noexcept { return e->hash; }
    static std::uint64_t hash(const hashed_name& key) noexcept { return key.hash; }
    static bool equal(const named_attribute& e, const named_attribute* other) noexcept {
        return e.hash == other->hash &&
               same_name(as_name(e.attribute->name), as_name(other->attribute->name));
    }
    static bool equal(const named_attribute& e, const hashed_name& key) noexcept {
        return e.hash == key.hash && same_name(as_name(e.attribute->name), key.name);
    }
};

using attribute_names = flat_table<attribute_key>;

// What the index keeps of an object with a long attribute list.
struct attribute_list {
    const rp_object* object;
    rp_attribute* last;     // the attribute without a successor
    std::size_t count;      // attributes in the list
    attribute_names* names; // the first attribute of each folded name
    bool unique;            // no two attributes share a name, letter case aside
};

} // namespace rp::index
