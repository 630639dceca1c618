// SPDX-License-Identifier: Apache-2.0
// The conversion routines and the argument helpers of the Fortran entry points.
#include "core/test_hooks.h"
#include "fortran/arguments.h"
#include "fortran/caller_heap.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using rp::fortran::int_array_arg;
using rp::fortran::int_result;
using rp::fortran::string_arg;

// Checks how a Fortran caller's 64-bit integers and counted strings pass through 32-bit and
// null-terminated copies, and what comes back to the caller's storage. Helpers that write back do
// so when they are destroyed, so the tests hold them in inner blocks and look at the caller's
// variable after the block closes. The last two tests arm the allocation hook just before a call,
// so that a chosen copy fails.
constexpr std::int64_t two_to_32 = std::int64_t{1} << 32;

TEST(MakeString, CopiesExactlyLengthBytesAndATerminator) {
    struct Case {
        const char* chars;
        std::uint64_t length;
        std::string expected;
    };
    for (const Case& c : {Case{"abc", 2, "ab"}, Case{"I1      ", 8, "I1      "}, Case{"abc", 0, ""},
                          Case{nullptr, 5, ""}}) {
        char* copy = rp_makestring(c.chars, c.length);
        ASSERT_NE(copy, nullptr);
        // Comparing one character past the expected text takes in the terminator: for "ab" three
        // bytes must match.
        EXPECT_EQ(std::string(copy, c.expected.size() + 1),
                  std::string(c.expected.c_str(), c.expected.size() + 1));
        rp::caller_heap::release(copy); // as the caller's own free() would
    }
}

TEST(CloneToInt, CountZeroIsTheArrayItselfAndFreeLeavesIt) {
    std::int64_t array[2] = {41, 42};
    int32_t* clone = CloneToInt(0, array, 1);
    EXPECT_EQ(static_cast<void*>(clone), static_cast<void*>(array));
    // The clone here is the stack array itself, so releasing it as a heap block would be an error.
    FreeIntClone(0, array, clone, 1);
    EXPECT_EQ(array[0], 41);
    EXPECT_EQ(array[1], 42);
    // A null clone must be accepted even with a count of 2, since that is what CloneToInt gives
    // when memory runs out.
    FreeIntClone(2, array, nullptr, 1);
    EXPECT_EQ(array[0], 41);
}

TEST(CloneToInt, NarrowsToTheLowHalfAndFreeSignExtendsBack) {
    // The low half of -two_to_32 - 1 has all its bits set, which reads as -1 in 32 bits.
    std::int64_t array[4] = {1, -2, two_to_32 + 5, -two_to_32 - 1};
    int32_t* clone = CloneToInt(4, array, 1);
    ASSERT_NE(static_cast<void*>(clone), static_cast<void*>(array));
    EXPECT_EQ(clone[0], 1);
    EXPECT_EQ(clone[1], -2);
    EXPECT_EQ(clone[2], 5);
    EXPECT_EQ(clone[3], -1);
    clone[0] = -7;
    FreeIntClone(4, array, clone, 1);
    EXPECT_EQ(array[0], -7);
    EXPECT_EQ(array[1], -2);
    // Copying back rewrites each counted element, changed or not, so two_to_32 + 5 returns as 5
    // and its high half is lost.
    EXPECT_EQ(array[2], 5);
    EXPECT_EQ(array[3], -1);
}

TEST(CloneToInt, FreeWithoutCopyLeavesTheArray) {
    std::int64_t array[2] = {two_to_32 + 5, 9};
    int32_t* clone = CloneToInt(2, array, 0);
    ASSERT_NE(clone, nullptr);
    clone[0] = 1;
    clone[1] = 2;
    FreeIntClone(2, array, clone, 0);
    EXPECT_EQ(array[0], two_to_32 + 5);
    EXPECT_EQ(array[1], 9);
}

TEST(StringArg, KeepsBlanksAndWritesBackOnlyTheVariable) {
    char variable[6] = {'a', 'b', ' ', ' ', '#', '#'};
    {
        const string_arg copy(variable, 4, string_arg::write_back::yes);
        EXPECT_STREQ(copy.get(), "ab  ");
        // The last count shows that narrowing comes before the limit: two_to_32 + 2 becomes 2,
        // where limiting the 64-bit value first would give 4.
        const std::int64_t counts[] = {-1, 3, 4, 9, two_to_32 + 2};
        const int bounded[] = {0, 3, 4, 4, 2};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(copy.bounded(&counts[i]), bounded[i]) << counts[i];
        std::memset(copy.get(), 'x', 4);
    }
    EXPECT_EQ(std::string(variable, 6), "xxxx##");
}

TEST(IntArrayArg, NoArrayForACountOfZeroOrLess) {
    // The sign is judged on all 64 bits: -two_to_32 + 3 is negative, though its low half alone
    // would pass for a count of 3.
    for (const std::int64_t count : {std::int64_t{0}, std::int64_t{-1}, -two_to_32 + 3}) {
        std::int64_t array[3] = {1, 2, 3};
        {
            const int_array_arg scratch = int_array_arg::scratch(&count, array, true);
            EXPECT_EQ(scratch.count(), 0) << count;
            EXPECT_EQ(static_cast<void*>(scratch.get()), static_cast<void*>(array));
        }
        EXPECT_EQ(array[0], 1);
        EXPECT_EQ(array[2], 3);
    }
}

TEST(IntArrayArg, ScratchCopiesBackOnlyWhenAsked) {
    const std::int64_t count = 2;
    for (const bool copy_back : {true, false}) {
        std::int64_t array[3] = {10, 20, 30};
        {
            const int_array_arg scratch = int_array_arg::scratch(&count, array, copy_back);
            ASSERT_EQ(scratch.count(), 2);
            scratch.get()[0] = -7;
            scratch.get()[1] = 8;
        }
        EXPECT_EQ(array[0], copy_back ? -7 : 10);
        EXPECT_EQ(array[1], copy_back ? 8 : 20);
        // The third element lies beyond the count, so it keeps its value in both rounds.
        EXPECT_EQ(array[2], 30);
    }
}

TEST(IntArrayArg, NarrowedHoldsTheLowHalvesAndNeverWritesBack) {
    const std::int64_t count = 2;
    std::int64_t array[2] = {-2, two_to_32 + 5};
    {
        const int_array_arg narrowed = int_array_arg::narrowed(&count, array);
        ASSERT_EQ(narrowed.count(), 2);
        EXPECT_EQ(narrowed.get()[0], -2);
        EXPECT_EQ(narrowed.get()[1], 5);
        narrowed.get()[0] = 0;
    }
    EXPECT_EQ(array[0], -2);
}

TEST(IntResult, ClearsAllBitsAndStoresTheLowHalf) {
    // Starting from -1 sets every bit. Without the clearing, a 32-bit store of 6 would leave the
    // high half set and the target would not read as 6.
    std::int64_t target = -1;
    {
        int_result result(&target);
        EXPECT_EQ(target, 0);
        *result.get() = 6;
    }
    EXPECT_EQ(target, 6);
    // A null target must still give a place that can be written to.
    int_result nowhere(nullptr);
    *nowhere.get() = 1;
}

// The caller's buffers come from another heap than the library's, but the allocation hook
// reaches them: without memory the routines give null, and a null clone is never freed.
TEST(Conversions, NullWhenTheHeapHasNone) {
    rp::test_hooks::fail_allocation(1);
    EXPECT_EQ(rp_makestring("abc", 3), nullptr);
    std::int64_t array[2] = {1, 2};
    // The hook fails a single allocation, so it is armed again for the second routine.
    rp::test_hooks::fail_allocation(1);
    EXPECT_EQ(CloneToInt(2, array, 1), nullptr);
    FreeIntClone(2, array, nullptr, 1);
    EXPECT_EQ(array[0], 1);
    EXPECT_EQ(array[1], 2);
}

// Each of the seven copies of RPPUTD failing in turn (three strings, four integer arrays)
// gives status 9 and stores nothing; RPNEW without its name copies creates nothing.
TEST(Wrappers, WithoutTheirCopiesCallNothing) {
    std::int64_t status = -1;
    // The trailing numbers in these calls are the lengths of the string arguments, in order:
    // "conversions.messages" has 20 characters.
    RPINIT("conversions.messages", &status, 20);
    ASSERT_EQ(status, 0);
    rp_test::set_env("RP_PLANT", rp_test::data_path("fortran").c_str());
    RPREAD("RP_PLANT", "plant.def", &status, 8, 9);
    ASSERT_EQ(status, 0);
    rp_object* root = nullptr;
    // The two rounds fail the copy of "S1" and then that of "Plant".
    for (long long k : {1, 2}) {
        rp::test_hooks::fail_allocation(k);
        RPNEW("S1", "Plant", &root, &status, 2, 5);
        EXPECT_EQ(status, RP_STATUS_NO_MEMORY);
        EXPECT_EQ(root, nullptr);
    }
    // This lookup has to come before the RPNEW that succeeds, or it would find that instance.
    int find_status = -1;
    rp_find("S1", &root, &find_status);
    EXPECT_EQ(root, nullptr) << "no instance was created";
    RPNEW("S1", "Plant", &root, &status, 2, 5);
    ASSERT_EQ(status, 0);

    std::int64_t ints[] = {7}, counts[] = {0}, n_ints = 1, none = 0;
    double reals[] = {0.0};
    char chars[] = " ";
    for (long long k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        std::int64_t n_counts = 1; // every count array is made, so each can fail
        rp::test_hooks::fail_allocation(k);
        RPPUTD("S1", "Everything", &n_ints, ints, &n_counts, counts, &none, reals, &n_counts,
               counts, &none, chars, &n_counts, counts, &status, 2, 10, 1);
        EXPECT_EQ(status, RP_STATUS_NO_MEMORY);
    }
    // Disarms the hook, so that no leftover fault can reach the calls that follow.
    rp::test_hooks::fail_allocation(0);
    int code = 0, get_status = -1;
    rp_getdata("S1", "Everything", 1, &code, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
               nullptr, &get_status);
    EXPECT_EQ(get_status, 0);
    // The code starts at 0 and the failed calls offered 7, so this value can only have been
    // written by rp_getdata.
    EXPECT_EQ(code, 99999999) << "nothing was stored";
    RPCLOS();
}

} // namespace
