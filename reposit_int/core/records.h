// SPDX-License-Identifier: Apache-2.0
// Repository records: the plain structs that every subsystem links together.
#pragma once

#include "reposit_int/reposit_int.h"

#include <cstdint>
#include <type_traits>

struct rp_object;
struct rp_attribute;

namespace rp {

// Attribute type codes, stored in records and written by the dump; what each type means is
// in core/attribute_types.h.
enum class attr_type : std::int32_t {
    integer = RP_TYPE_INTEGER,
    enumeration = RP_TYPE_ENUM,
    real = RP_TYPE_REAL,
    string = RP_TYPE_STRING,
    intarray = RP_TYPE_INTARRAY,
    realarray = RP_TYPE_REALARRAY,
};

inline constexpr std::int32_t object_tag = 22222; // RP_OBJECT_TAG
inline constexpr std::int32_t missing_int = RP_MISSING_INT;
inline constexpr double missing_real = RP_MISSING_REAL;
inline constexpr std::int32_t append_position = 99999999; // places a child after the last one

// The handle rp_query stores in an entry it does not fill: all bits set.
inline rp_object* no_handle() noexcept {
    return reinterpret_cast<rp_object*>(~std::uintptr_t{0});
}

} // namespace rp

// One node of a template, access or instance tree. The handle callers hold is its address.
struct rp_object {
    std::int32_t tag;         // rp::object_tag while alive; zero once released
    char* name;               // owned in templates; the template's string once bound
    rp_attribute* attributes; // first attribute, in creation order
    rp_object* first_child;   // children in sibling order
    rp_object* parent;        // null for a root object
    rp_object* next_sibling;  // null for the last child and for a root
};

struct rp_attribute {
    char* name;         // owned in templates; the template's string once bound
    std::int32_t type;  // an rp::attr_type code
    double value;       // Integer/Enum value, Real value, String length, array count
    void* data;         // String bytes + 0, int32 or double elements; null when empty
    rp_attribute* next; // next attribute of the same object
};

struct rp_template {
    std::int32_t* counter; // memory counter, in a heap cell of its own
    char* name;            // owned
    rp_object* root;       // null until the root object is defined
    rp_template* next;     // template list
};

struct rp_access {
    std::int32_t* counter; // memory counter, in a heap cell of its own
    char* name;            // owned
    rp_template* templ;    // set by template binding; null before
    rp_object* root;       // null when no root object was accepted
    rp_access* next;       // access list
};

struct rp_instance {
    std::int32_t* counter; // memory counter, in a heap cell of its own
    char* name;            // owned
    rp_template* templ;    // set by template binding; null before
    rp_object* root;       // null when no root object was accepted
    rp_instance* next;     // instance list
};

// One path that rp_read has handled, whether or not it opened.
struct rp_read_file {
    char* path;         // owned
    rp_read_file* next; // read-file list
};

static_assert(std::is_standard_layout_v<rp_object> && std::is_trivial_v<rp_object>);
static_assert(std::is_standard_layout_v<rp_attribute> && std::is_trivial_v<rp_attribute>);
static_assert(std::is_standard_layout_v<rp_template> && std::is_trivial_v<rp_template>);
static_assert(std::is_standard_layout_v<rp_access> && std::is_trivial_v<rp_access>);
static_assert(std::is_standard_layout_v<rp_instance> && std::is_trivial_v<rp_instance>);
static_assert(std::is_standard_layout_v<rp_read_file> && std::is_trivial_v<rp_read_file>);
