// SPDX-License-Identifier: Apache-2.0
// The picture of a dump file that the reposit tool reads, writes back, converts and compares.
#pragma once

#include "reposit_int/reposit_int.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace reposit_tool {

enum class definition_kind : std::uint8_t { template_definition, access, instance };

// The library's attribute type codes, as its public header names them.
enum class value_type : std::int32_t {
    integer = RP_TYPE_INTEGER,
    enumeration = RP_TYPE_ENUM,
    real = RP_TYPE_REAL,
    string = RP_TYPE_STRING,
    intarray = RP_TYPE_INTARRAY,
    realarray = RP_TYPE_REALARRAY,
};

// What an instance attribute shows: a value, "Missing" (scalars) or "NULL" (Strings, arrays).
enum class value_state : std::uint8_t { present, missing, null };

enum class line_end : std::uint8_t { lf, crlf };

// Where the model keeps the elements of a type: none for a scalar, else the pool of the
// String bytes, Intarray integers or Realarray reals. Every choice by type is a switch over
// value_type or this, without a default, so that a type added to the library and not here
// fails to compile instead of being read as another.
enum class element_pool : std::uint8_t { none, bytes, integers, reals };

constexpr element_pool pool_of(value_type type) {
    switch (type) {
    case value_type::integer:
    case value_type::enumeration:
    case value_type::real:
        return element_pool::none;
    case value_type::string:
        return element_pool::bytes;
    case value_type::intarray:
        return element_pool::integers;
    case value_type::realarray:
        return element_pool::reals;
    }
    return element_pool::none;
}

inline constexpr std::int32_t missing_int = RP_MISSING_INT; // an Intarray element shown as Missing

// A Realarray element. A present element may print as 1.0000e+35 without being the
// library's missing value, so the flag, not the number, says which.
struct real_element {
    double value;
    bool missing;
};

// One element of a String, Intarray or Realarray, in the field its type uses; the defaults
// are the Missing element of each.
struct dump_element {
    char byte = 0;
    std::int32_t integer = missing_int;
    real_element real{0, true};
};

inline constexpr std::uint32_t no_parent = std::numeric_limits<std::uint32_t>::max();

struct dump_attribute {
    std::string_view name; // interned in the dump_model
    value_type type;       // the type keyword of its line
    value_state state;     // present for templates and accesses, which carry no values
    double scalar;         // the Integer, Enum or Real value when present
    std::uint32_t first;   // String, Intarray, Realarray: first element in the model's pool
    std::uint32_t count;   // and the number of elements, 0 unless present
};

// Objects of all definitions, each tree in preorder; depths and the attribute range are read,
// the rest is derived by link_objects.
struct dump_object {
    std::string_view name;            // interned in the dump_model
    std::uint32_t depth;              // 0 for a root; a child is one deeper than its parent
    std::uint32_t first_attribute;    // its attributes, contiguous in dump_model::attributes
    std::uint32_t attribute_count;    // how many
    std::uint32_t parent = no_parent; // index in dump_model::objects
    std::uint32_t position = 1;       // 1-based among the siblings of the same name
    std::uint32_t end = 0;            // one past the last object of its subtree
};

struct dump_definition {
    definition_kind kind;
    std::string_view name;      // interned in the dump_model
    std::int32_t memory;        // the memory line's figure
    std::uint32_t first_object; // its tree in dump_model::objects; none when object_count is 0
    std::uint32_t object_count;
};

// A whole dump. Names are stored once each, so the model can be moved but not copied.
class dump_model {
  public:
    dump_model() = default;
    dump_model(dump_model&&) = default;
    dump_model& operator=(dump_model&&) = default;
    dump_model(const dump_model&) = delete;
    dump_model& operator=(const dump_model&) = delete;

    std::vector<dump_definition> definitions; // in file order
    std::vector<dump_object> objects;
    std::vector<dump_attribute> attributes;
    std::string bytes;                  // String elements; a zero byte is a Missing element
    std::vector<std::int32_t> integers; // Intarray elements; missing_int is a Missing element
    std::vector<real_element> reals;    // Realarray elements
    std::int32_t total = 0;             // the total line's figure, as written
    line_end ends = line_end::lf;

    // A view of `name` that lives as long as the model.
    std::string_view keep(std::string_view name);
    // Whether `keep` has seen the name.
    bool knows(std::string_view name) const { return index_.contains(name); }

    // The number of elements in the pool of a type with elements.
    std::size_t pool_size(value_type type) const {
        switch (pool_of(type)) {
        case element_pool::bytes:
            return bytes.size();
        case element_pool::integers:
            return integers.size();
        case element_pool::reals:
            return reals.size();
        case element_pool::none:
            break;
        }
        return 0;
    }

    std::string_view text_of(const dump_attribute& a) const {
        return std::string_view(bytes).substr(a.first, a.count);
    }
    std::span<const std::int32_t> integers_of(const dump_attribute& a) const {
        return std::span(integers).subspan(a.first, a.count);
    }
    std::span<const real_element> reals_of(const dump_attribute& a) const {
        return std::span(reals).subspan(a.first, a.count);
    }
    // Appends `e` to the pool of `type`, a type with elements.
    void add_element(value_type type, const dump_element& e) {
        switch (pool_of(type)) {
        case element_pool::bytes:
            bytes += e.byte;
            break;
        case element_pool::integers:
            integers.push_back(e.integer);
            break;
        case element_pool::reals:
            reals.push_back(e.real);
            break;
        case element_pool::none:
            break;
        }
    }
    dump_element element_at(const dump_attribute& a, std::size_t i) const {
        dump_element e;
        switch (pool_of(a.type)) {
        case element_pool::bytes:
            e.byte = text_of(a)[i];
            break;
        case element_pool::integers:
            e.integer = integers_of(a)[i];
            break;
        case element_pool::reals:
            e.real = reals_of(a)[i];
            break;
        case element_pool::none:
            break;
        }
        return e;
    }
    std::span<const dump_object> objects_of(const dump_definition& d) const {
        return std::span(objects).subspan(d.first_object, d.object_count);
    }
    std::span<const dump_attribute> attributes_of(const dump_object& o) const {
        return std::span(attributes).subspan(o.first_attribute, o.attribute_count);
    }

  private:
    std::deque<std::string> names_; // element addresses never move
    std::unordered_set<std::string_view> index_;
};

// Sets parent, position and end of every object from the depths.
void link_objects(dump_model& model);

// The depth a preorder tree goes on at after its object i: the next object's, or 0 past the
// last, so that a deeper one is a child and otherwise the levels down to it close.
constexpr std::size_t depth_after(std::span<const dump_object> tree, std::size_t i) {
    return i + 1 < tree.size() ? tree[i + 1].depth : 0;
}

// The dump's words: "Template", "Access", "Instance"; "Integer" ... "Realarray".
constexpr std::string_view kind_word(definition_kind kind) {
    switch (kind) {
    case definition_kind::template_definition:
        return "Template";
    case definition_kind::access:
        return "Access";
    case definition_kind::instance:
        return "Instance";
    }
    return {};
}
constexpr std::string_view type_word(value_type type) {
    switch (type) {
    case value_type::integer:
        return "Integer";
    case value_type::enumeration:
        return "Enum";
    case value_type::real:
        return "Real";
    case value_type::string:
        return "String";
    case value_type::intarray:
        return "Intarray";
    case value_type::realarray:
        return "Realarray";
    }
    return {};
}
// The kind or type written exactly so; false when there is none.
bool kind_of_word(std::string_view word, definition_kind& kind);
bool type_of_word(std::string_view word, value_type& type);

constexpr bool has_elements(value_type type) {
    return pool_of(type) != element_pool::none;
}

// "Template Engine/Engine/Cylinder[2]" for an object, one more "/name" for an attribute.
std::string object_path(const dump_model& model, const dump_definition& definition,
                        std::uint32_t object);

} // namespace reposit_tool
