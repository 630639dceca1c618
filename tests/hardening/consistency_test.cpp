// SPDX-License-Identifier: Apache-2.0
// The repository check also finds names given twice and a current counter of no definition,
// which the fuzzers rely on to notice a creator that lets them through.
#include "core/consistency.h"
#include "core/constructors.h"
#include "core/heap.h"
#include "core/memory.h"
#include "core/test_hooks.h"
#include "reposit_int/reposit_int.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

template <class Header> void with_root(Header* header, const char* root) {
    header->root = rp::make_root_object(header, root);
}

bool has(const std::vector<std::string>& problems, const std::string& problem) {
    return std::find(problems.begin(), problems.end(), problem) != problems.end();
}

TEST(ConsistencyCheck, NamesGivenTwiceAndAStrayCurrentCounter) {
    with_root(rp::append_template("T"), "R");
    with_root(rp::append_template("t"), "r");
    rp::append_instance("I");
    rp::append_instance("i");
    rp::append_access("A");
    rp::append_access("a");
    std::int32_t stray = 0;
    rp::memory::make_current(&stray);
    const std::vector<std::string> problems = rp::consistency_problems();
    EXPECT_EQ(problems.size(), 4U);
    EXPECT_TRUE(has(problems, "T: a later template of the same name"));
    EXPECT_TRUE(has(problems, "I: a later instance of the same name"));
    EXPECT_TRUE(has(problems, "A: a later access of the same name"));
    EXPECT_TRUE(has(problems, "the current memory counter belongs to no definition"));
    rp::memory::make_current(nullptr);
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
}

} // namespace
