// SPDX-License-Identifier: Apache-2.0
// How attribute values look in the caller's arrays: conversions, element counts, fill values.
#pragma once

#include "core/numbers.h"
#include "core/records.h"

#include <cstdint>

namespace rp {

// The length of a String or the element count of an array; 0 without data.
inline std::int32_t element_count(const rp_attribute& attribute) noexcept {
    if (!attribute.data)
        return 0;
    const std::int32_t count = truncate_to_int32(attribute.value);
    return count < 0 ? 0 : count;
}

// What stands for an element or value that was never supplied.
template <class Element> constexpr Element fill_value() noexcept;
template <> constexpr std::int32_t fill_value<std::int32_t>() noexcept {
    return missing_int;
}
template <> constexpr double fill_value<double>() noexcept {
    return missing_real;
}
template <> constexpr char fill_value<char>() noexcept {
    return '\0';
}

// A value field as the caller's element: integers truncated, reals copied exactly.
template <class Element> constexpr Element from_value(double value) noexcept;
template <> constexpr std::int32_t from_value<std::int32_t>(double value) noexcept {
    return truncate_to_int32(value);
}
template <> constexpr double from_value<double>(double value) noexcept {
    return value;
}

} // namespace rp
