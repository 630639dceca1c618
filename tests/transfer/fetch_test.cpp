// SPDX-License-Identifier: Apache-2.0
// Retrieving through an access: fill values, arrays that run short, conversions.
#include "transfer_fixture.h"

#include "core/lookup.h"
#include "core/memory.h"

#include <climits>
#include <limits>

namespace transfer_test {
namespace {

using Fetch = TransferTest;

counts plus(counts c, int extra) {
    for (int* n :
         {&c.n_ints, &c.n_int_counts, &c.n_reals, &c.n_real_counts, &c.n_chars, &c.n_char_counts})
        *n += extra;
    return c;
}

// What was never stored reads as missing, surplus places keep the fill values, and the
// repository and its current counter stay as they were.
TEST_F(Fetch, NeverStoredValuesAndSurplusReadAsMissing) {
    ASSERT_EQ(put("Sample", "Pair", {{1, 2}, {}, {}, {}, {}, {}}), 0);
    ASSERT_EQ(put("Sample", "Texts", {{}, {}, {}, {}, "hey", {3}}), 0);
    const size_answer size = get_size("Sample", "Everything");
    ASSERT_EQ(size.sizes, (counts{8, 2, 4, 1, 3, 4}));

    rp::memory::make_current(nullptr);
    const std::int32_t before = counter("Sample");
    arrays out = sentinels(plus(size.sizes, 2));
    ASSERT_EQ(get("Sample", "Everything", out), 0);
    const int m = missing;
    const double r = missing_real;
    EXPECT_EQ(out.ints, (std::vector<int>{1, 2, m, m, m, m, m, m, m, m}));
    EXPECT_EQ(out.int_counts, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(out.reals, (std::vector<double>{r, r, r, r, r, r}));
    EXPECT_EQ(out.real_counts, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(out.chars, std::string("hey\0\0", 5));
    EXPECT_EQ(out.char_counts, (std::vector<int>{3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(counter("Sample"), before);
    EXPECT_EQ(rp::memory::current(), nullptr);
}

// Strings "hello", "ab", "xyz" and "" read into character arrays of several sizes.
TEST_F(Fetch, ShortCharacterArraysCutStrings) {
    ASSERT_EQ(put("Sample", "Texts", {{}, {}, {}, {}, "helloabxyz", {5, 2, 3, 0}}), 0);
    struct Case {
        int n_chars, n_char_counts;
        std::string chars;
        std::vector<int> char_counts;
    };
    const Case cases[] = {
        {10, 4, "helloabxyz", {5, 2, 3, 0}},
        {6, 4, "helloa", {5, 1, 0, 0}},
        {3, 4, "hel", {3, 0, 0, 0}},
        {10, 2, std::string("helloab\0\0\0", 10), {5, 2}}, // no count entry, no characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chars);
        arrays out = sentinels({0, 0, 0, 0, c.n_chars, c.n_char_counts});
        ASSERT_EQ(get("Sample", "Texts", out), 0);
        EXPECT_EQ(out.chars, c.chars);
        EXPECT_EQ(out.char_counts, c.char_counts);
    }
}

TEST_F(Fetch, StringStoredLongerThanSuppliedReadsWithZeroBytes) {
    ASSERT_EQ(put("Sample", "Texts", {{}, {}, {}, {}, "abcd", {6}}), 0);
    arrays out = sentinels({0, 0, 0, 0, 6, 1});
    ASSERT_EQ(get("Sample", "Texts", out), 0);
    EXPECT_EQ(out.chars, std::string("abcd\0\0", 6));
    EXPECT_EQ(out.char_counts, (std::vector<int>{6}));
}

// values = 1..5, first = 6, zs empty, z = 7, read into integer arrays of several sizes.
TEST_F(Fetch, ShortIntegerArraysCutIntarrays) {
    ASSERT_EQ(put("Sample", "Arrays", {{1, 2, 3, 4, 5, 6, 7}, {5, 0}, {}, {}, {}, {}}), 0);
    const int m = missing;
    struct Case {
        int n_ints, n_int_counts;
        std::vector<int> ints, int_counts;
    };
    const Case cases[] = {
        {2, 2, {1, 2}, {2, 0}},             // first finds no room
        {4, 0, {6, 7, m, m}, {}},           // no count entries: scalars packed
        {7, 1, {1, 2, 3, 4, 5, 6, 7}, {5}}, // zs has no count entry left
        {9, 3, {1, 2, 3, 4, 5, 6, 7, m, m}, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n_ints << ' ' << c.n_int_counts);
        arrays out = sentinels({c.n_ints, c.n_int_counts, 0, 0, 0, 0});
        ASSERT_EQ(get("Sample", "Arrays", out), 0);
        EXPECT_EQ(out.ints, c.ints);
        EXPECT_EQ(out.int_counts, c.int_counts);
    }
}

// Integer values are truncated toward zero; doubles outside the 32-bit range saturate.
TEST_F(Fetch, IntegerValuesTruncateTowardZero) {
    attribute("Sample", "Root", 0, "first")->value = -2.7;
    attribute("Sample", "Root", 0, "second")->value = 1.0e35;
    attribute("Sample", "Root", 0, "kind")->value = std::numeric_limits<double>::quiet_NaN();
    attribute("Sample", "X", 0, "n")->value = -1.0e300;
    attribute("Sample", "X", 1, "n")->value = 2147483647.9;
    arrays out = sentinels({5, 0, 0, 0, 0, 0});
    ASSERT_EQ(get("Sample", "Everything", out), 0);
    EXPECT_EQ(out.ints, (std::vector<int>{-2, INT_MAX, 0, INT_MIN, missing}))
        << "NaN reads as 0; the Y between the two X has never been stored";
}

} // namespace
} // namespace transfer_test
