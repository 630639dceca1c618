// SPDX-License-Identifier: Apache-2.0
// Storing through an access: which values each attribute takes, and what its buffers cost.
#include "transfer_fixture.h"

#include "core/lookup.h"
#include "core/memory.h"
#include "core/test_hooks.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"

#include <climits>
#include <cmath>

namespace transfer_test {
namespace {

using Store = TransferTest;

rp_attribute* root_attribute(const char* name) {
    return attribute("Sample", "Root", 0, name);
}

TEST_F(Store, ScalarsKeepTheirValueOnceIntegersRunOut) {
    ASSERT_EQ(put("Sample", "Pair", {{4, 5}, {}, {}, {}, {}, {}}), 0);
    ASSERT_EQ(put("Sample", "Pair", {{7}, {}, {}, {}, {}, {}}), 0);
    EXPECT_EQ(root_attribute("first")->value, 7);
    EXPECT_EQ(root_attribute("second")->value, 5);
}

TEST_F(Store, ValuesConvertExactly) {
    const arrays given{{INT_MIN, INT_MAX, -1}, {}, {-0.0, 5e-324, 0.1}, {}, {}, {}};
    ASSERT_EQ(put("Sample", "Everything", given), 0);
    EXPECT_EQ(root_attribute("first")->value, -2147483648.0);
    EXPECT_EQ(root_attribute("second")->value, 2147483647.0);
    EXPECT_EQ(root_attribute("kind")->value, -1.0) << "Enum is stored like Integer";
    EXPECT_TRUE(std::signbit(root_attribute("weight")->value));
    EXPECT_EQ(attribute("Sample", "X", 0, "r")->value, 5e-324);
    EXPECT_EQ(attribute("Sample", "X", 1, "r")->value, 0.1);
}

// Values that run out inside an array leave the rest of it, and every array after it,
// RP_MISSING_INT, while the Integer between them keeps its value.
TEST_F(Store, ArraysFillWithMissingOnceIntegersRunOut) {
    const std::int32_t before = counter("Sample");
    ASSERT_EQ(put("Sample", "Arrays", {{10, 20, 30}, {5, 3}, {}, {}, {}, {}}), 0);
    const rp_attribute* values = root_attribute("values");
    EXPECT_EQ(values->value, 5);
    EXPECT_EQ(int_elements(values), (std::vector<int>{10, 20, 30, missing, missing}));
    EXPECT_EQ(root_attribute("first")->value, missing);
    EXPECT_EQ(int_elements(attribute("Sample", "Z", 0, "zs")),
              (std::vector<int>{missing, missing, missing}));
    EXPECT_EQ(attribute("Sample", "Z", 0, "z")->value, missing);
    EXPECT_EQ(counter("Sample"), before + 4 * 5 + 4 * 3);
}

TEST_F(Store, StringFillsWithZeroBytesOnceCharactersRunOut) {
    const std::int32_t before = counter("Sample");
    ASSERT_EQ(put("Sample", "Texts", {{}, {}, {}, {}, "ab", {4}}), 0);
    const rp_attribute* label = root_attribute("label");
    EXPECT_EQ(label->value, 4);
    EXPECT_EQ(string_bytes(label), std::string("ab\0\0\0", 5));
    EXPECT_EQ(attribute("Sample", "X", 0, "s")->data, nullptr) << "no count entry left";
    EXPECT_EQ(counter("Sample"), before + 5);
}

// Each buffer costs its bytes, and the instance's counter becomes the current one.
TEST_F(Store, BuffersChargeTheInstance) {
    rp::memory::make_current(nullptr);
    const std::int32_t before = counter("Sample");
    const arrays given{{1, 2, 3, 4, 5, 6}, {2, 0}, {1, 2, 3, 4}, {3}, "xyz1", {3, 1}};
    ASSERT_EQ(put("Sample", "Everything", given), 0);
    EXPECT_EQ(counter("Sample"), before + (3 + 1) + 4 * 2 + 8 * 3 + (1 + 1));
    EXPECT_EQ(rp::memory::current(), rp::find_instance("Sample")->counter);
    EXPECT_EQ(string_bytes(root_attribute("label")), std::string("xyz\0", 4));
    EXPECT_EQ(string_bytes(attribute("Sample", "X", 0, "s")), std::string("1\0", 2));
    EXPECT_EQ(real_elements(root_attribute("series")), (std::vector<double>{2, 3, 4}));
}

// A count entry of 0 or less empties the attribute and takes back exactly what its data cost.
TEST_F(Store, CountEntryZeroOrLessReleasesData) {
    for (const int entry : {0, -3}) {
        SCOPED_TRACE(entry);
        const std::int32_t before = counter("Sample");
        ASSERT_EQ(put("Sample", "Arrays", {{1, 2, 3}, {3}, {}, {}, {}, {}}), 0);
        ASSERT_EQ(counter("Sample"), before + 12);
        ASSERT_EQ(put("Sample", "Arrays", {{9}, {entry}, {}, {}, {}, {}}), 0);
        const rp_attribute* values = root_attribute("values");
        EXPECT_EQ(values->data, nullptr);
        EXPECT_EQ(values->value, 0);
        EXPECT_EQ(counter("Sample"), before);
        EXPECT_EQ(root_attribute("first")->value, 9) << "the scalar after it still consumes";
    }
}

TEST_F(Store, StoringTwiceChargesOnce) {
    const arrays ten{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {10}, {}, {}, {}, {}};
    const std::int32_t before = counter("Sample");
    ASSERT_EQ(put("Sample", "Arrays", ten), 0);
    EXPECT_EQ(counter("Sample"), before + 40);
    ASSERT_EQ(put("Sample", "Arrays", ten), 0);
    EXPECT_EQ(counter("Sample"), before + 40);
}

// Count entries that run out leave later arrays as they were; the scalars still consume.
TEST_F(Store, CountEntriesRunningOutLeaveLaterArrays) {
    ASSERT_EQ(put("Sample", "Arrays", {{1, 2, 3, 4, 5, 6}, {2, 2}, {}, {}, {}, {}}), 0);
    const std::int32_t before = counter("Sample");
    ASSERT_EQ(put("Sample", "Arrays", {{7, 8, 9, 10}, {1}, {}, {}, {}, {}}), 0);
    EXPECT_EQ(int_elements(root_attribute("values")), (std::vector<int>{7}));
    EXPECT_EQ(root_attribute("first")->value, 8);
    EXPECT_EQ(int_elements(attribute("Sample", "Z", 0, "zs")), (std::vector<int>{4, 5}));
    EXPECT_EQ(attribute("Sample", "Z", 0, "z")->value, 9);
    EXPECT_EQ(counter("Sample"), before - 4);
}

TEST_F(Store, RepeatedObjectsTakeValuesInSiblingOrder) {
    ASSERT_EQ(put("Sample", "XInts", {{11, 12, 13}, {}, {}, {}, {}, {}}), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(attribute("Sample", "X", k, "n")->value, 11 + k);
}

TEST_F(Store, AccessObjectWithoutChildrenStopsTheWalk) {
    ASSERT_EQ(put("Sample", "Pair", {{1, 2, 3, 4}, {}, {}, {}, {}, {}}), 0);
    EXPECT_EQ(root_attribute("first")->value, 1);
    EXPECT_EQ(root_attribute("second")->value, 2);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(attribute("Sample", "X", k, "n")->value, missing);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RP_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define RP_TEST_SANITIZED 1
#endif
#endif

// Count entries of 2^31 - 1 ask for buffers the heap cannot give: the attributes end up empty
// and uncharged, the values meant for them are passed over, not handed to later ones, and the
// status says that memory ran out.
TEST_F(Store, BufferTheHeapCannotGiveLeavesTheAttributeEmpty) {
#if defined(RP_TEST_SANITIZED)
    GTEST_SKIP() << "needs an address-space limit, which the sanitizers' reservations defeat";
#else
    ASSERT_EQ(put("Sample", "Everything", {{}, {}, {}, {}, "old", {3}}), 0);
    // 2 GiB in all: none of the three buffers fits.
    if (!rp_test::limit_address_space(std::size_t{1} << 31))
        GTEST_SKIP() << "the platform offers no address-space limit";

    const std::int32_t before = counter("Sample") - 4;
    const arrays given{
        {1, 2, 3, 4, 5, 6, 7, 8}, {INT_MAX}, {0.5, 1.5, 2.5, 3.5}, {INT_MAX}, "abc", {INT_MAX}};
    ASSERT_EQ(put("Sample", "Everything", given), RP_STATUS_NO_MEMORY);
    for (const char* name : {"label", "values", "series"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(root_attribute(name)->data, nullptr);
        EXPECT_EQ(root_attribute(name)->value, 0);
    }
    EXPECT_EQ(counter("Sample"), before) << "the old label is taken back, nothing is charged";
    EXPECT_EQ(root_attribute("first")->value, 1);
    EXPECT_EQ(root_attribute("weight")->value, 0.5);
    EXPECT_EQ(attribute("Sample", "X", 0, "n")->value, missing);
    EXPECT_EQ(attribute("Sample", "X", 0, "r")->value, missing_real);
#endif
}

// The same through the allocation hook, under the sanitizers too: the first buffer stored
// fails and only its attribute stays empty and uncharged.
TEST_F(Store, OneFailedBufferLeavesOnlyItsAttributeEmpty) {
    const std::int32_t before = counter("Sample");
    rp::test_hooks::fail_allocation(1);
    const arrays given{{1, 2, 3, 4, 5, 6, 7, 8}, {2}, {0.5, 1.5}, {2}, "ab", {2}};
    ASSERT_EQ(put("Sample", "Everything", given), RP_STATUS_NO_MEMORY);
    const struct {
        const char* name;
        std::int32_t bytes;
    } buffers[] = {{"values", 2 * 4}, {"series", 2 * 8}, {"label", 2 + 1}};
    int empty = 0;
    std::int32_t charged = 0;
    for (const auto& buffer : buffers) {
        if (root_attribute(buffer.name)->data)
            charged += buffer.bytes;
        else
            ++empty;
    }
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(counter("Sample"), before + charged);
}

} // namespace
} // namespace transfer_test
