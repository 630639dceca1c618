// SPDX-License-Identifier: Apache-2.0
// Value fields read as 32-bit integers, alike for transfers and the dump.
#pragma once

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

static_assert(truncate_to_int32(-2.9) == -2 && truncate_to_int32(2.9) == 2);
static_assert(truncate_to_int32(1.0e35) == std::numeric_limits<std::int32_t>::max());
static_assert(truncate_to_int32(-1.0e35) == std::numeric_limits<std::int32_t>::min());

} // namespace rp
