// SPDX-License-Identifier: Apache-2.0
// The attribute types, one row each: code, keyword, how a value is kept and which value
// arrays a transfer carries it in. Everything that depends on a type asks this table.
#pragma once

#include "core/records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rp {

// The pair of value arrays of a transfer that carries a type's values.
enum class value_array : std::uint8_t { ints, reals, chars };

struct attribute_type {
    attr_type code;
    std::string_view keyword; // as definition files and the dump spell it
    value_array travels_in;
    std::int32_t element_bytes; // of one element of the buffer; 0: a scalar held in `value`
    std::int32_t extra_bytes;   // behind the elements: the 0 byte that ends a String
    double unset;               // what `value` holds before anything is stored

    constexpr bool owns_buffer() const noexcept { return element_bytes > 0; }

    // The bytes of a buffer of `count` elements; 0 for a scalar or a count below 1.
    constexpr long long buffer_bytes(long long count) const noexcept {
        return owns_buffer() && count > 0 ? element_bytes * count + extra_bytes : 0;
    }
};

// By code, from 1 on.
inline constexpr std::array attribute_types{
    attribute_type{attr_type::integer, "Integer", value_array::ints, 0, 0, missing_int},
    attribute_type{attr_type::enumeration, "Enum", value_array::ints, 0, 0, missing_int},
    attribute_type{attr_type::real, "Real", value_array::reals, 0, 0, missing_real},
    attribute_type{attr_type::string, "String", value_array::chars, 1, 1, 0.0},
    attribute_type{attr_type::intarray, "Intarray", value_array::ints, 4, 0, 0.0},
    attribute_type{attr_type::realarray, "Realarray", value_array::reals, 8, 0, 0.0},
};

constexpr bool codes_follow_rows() noexcept {
    for (std::size_t i = 0; i < attribute_types.size(); ++i)
        if (static_cast<std::size_t>(attribute_types[i].code) != i + 1)
            return false;
    return true;
}
static_assert(codes_follow_rows());

// Characters travel only as the contents of a buffer, never as a scalar value.
constexpr bool characters_only_in_buffers() noexcept {
    for (const attribute_type& t : attribute_types)
        if (t.travels_in == value_array::chars && !t.owns_buffer())
            return false;
    return true;
}
static_assert(characters_only_in_buffers());

// Whether `code` names a type.
constexpr bool is_type_code(std::int32_t code) noexcept {
    return code >= 1 && static_cast<std::size_t>(code) <= attribute_types.size();
}

constexpr const attribute_type& type_of(attr_type code) noexcept {
    return attribute_types[static_cast<std::size_t>(code) - 1];
}

// The row of type code `code`, or null for a code that names no type.
constexpr const attribute_type* type_of(std::int32_t code) noexcept {
    return is_type_code(code) ? &type_of(static_cast<attr_type>(code)) : nullptr;
}

} // namespace rp
