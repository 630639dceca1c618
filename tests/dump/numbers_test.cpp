// SPDX-License-Identifier: Apache-2.0
// Reading value fields as 32-bit integers and printing reals the same way everywhere.
#include "dump/numbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Two tables of cases pin down how a double becomes a 32-bit integer and how it becomes text. Each
// test walks its table and compares one call's result with the expected value, so another case is
// one more row.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();

TEST(DumpNumbers, TruncatesTowardZeroAndSaturatesOutsideTheRange) {
    struct Case {
        double value;
        std::int32_t expected;
    };
    // The rows on either side of a limit agree for different reasons: 2147483647.9 truncates to
    // int_max, while 2147483648.0 saturates to it.
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {99999999.0, 99999999},
        {2147483647.9, int_max},
        {2147483648.0, int_max},
        {-2147483648.9, int_min},
        {-2147483649.0, int_min},
        {1e300, int_max},
        {-1e300, int_min},
        {inf, int_max},
        {-inf, int_min},
        {nan, 0},
        {-nan, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rp::truncate_to_int32(c.value), c.expected) << c.value;
}

TEST(DumpNumbers, RealsHaveTwoExponentDigitsAtLeastAndWidthTen) {
    struct Case {
        double value;
        const char* expected;
    };
    // 99999.99999 rounds up at four decimals and so moves to the next exponent. Width ten is a
    // minimum: nan is padded on the left, while -1.0000e-300 keeps all twelve characters.
    const Case cases[] = {
        {1.0e35, "1.0000e+35"},      {0.0, "0.0000e+00"},         {1.0e-5, "1.0000e-05"},
        {-2.5, "-2.5000e+00"},       {99999.99999, "1.0000e+05"}, {1.0e300, "1.0000e+300"},
        {-1.0e-300, "-1.0000e-300"}, {nan, "       nan"},         {-nan, "      -nan"},
        {inf, "       inf"},         {-inf, "      -inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(rp::dump::real_text(c.value).view()), c.expected) << c.expected;
}

} // namespace
