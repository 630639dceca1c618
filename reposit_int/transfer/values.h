// How attribute values look in the caller's arrays: conversions, element counts, fill values.
#pragma once

#include "core/records.h"

#include <cstdint>
#include <limits>

namespace rp {

// Truncation toward zero; out-of-range values saturate and NaN reads as 0, so no double
// ever converts with undefined behaviour.
constexpr std::int32_t truncate_to_int32(double value) noexcept {
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    if (value != value)
        return 0;
    if (value <= static_cast<double>(lowest))
        return lowest;
    if (value >= static_cast<double>(highest))
        return highest;
    return static_cast<std::int32_t>(value);
}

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

static_assert(truncate_to_int32(-2.9) == -2 && truncate_to_int32(2.9) == 2);
static_assert(truncate_to_int32(1.0e35) == std::numeric_limits<std::int32_t>::max());
static_assert(truncate_to_int32(-1.0e35) == std::numeric_limits<std::int32_t>::min());

} // namespace rp
