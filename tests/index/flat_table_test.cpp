// SPDX-License-Identifier: Apache-2.0
// The open-addressing table behind every side index, tagged and plain: after any mix of
// insertions and removals it holds exactly what a set would, also where keys share their
// home slot and their tag.
#include "index/flat_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

namespace {

struct entry {
    std::uint64_t key; // 0 in a free slot
};

// Keys whose hash is their value divided by `SameHash`: runs of keys share a hash, so they
// share their home slot and their tag, and probes run long.
template <bool Tagged, std::uint64_t SameHash> struct traits {
    using entry = ::entry;
    static constexpr bool tagged = Tagged;
    static std::uint64_t key_of(const entry& e) noexcept { return e.key; }
    static std::uint64_t hash(std::uint64_t key) noexcept { return key / SameHash; }
    static bool equal(const entry& e, std::uint64_t key) noexcept { return e.key == key; }
};

template <class Traits> void matches_a_set_through_random_changes() {
    rp::index::flat_table<Traits> table;
    std::set<std::uint64_t> expected;
    std::mt19937_64 random(7);
    for (int step = 0; step < 20000; ++step) {
        // Grow for a while, then shrink, so that the table moves both ways.
        const bool growing = step % 5000 < 3500;
        const std::uint64_t key = 1 + random() % 3000;
        table.prefetch(key); // a hint only: it must change nothing
        if (random() % 4 < (growing ? 3u : 1u)) {
            const entry* const stored = table.insert({key});
            ASSERT_NE(stored, nullptr);
            ASSERT_EQ(stored->key, key);
            expected.insert(key);
        } else {
            table.erase(key);
            expected.erase(key);
        }
        ASSERT_EQ(table.size(), expected.size()) << "step " << step;
        const std::uint64_t probe = 1 + random() % 3000;
        const entry* const found = table.find(probe);
        ASSERT_EQ(found != nullptr, expected.count(probe) == 1) << "step " << step;
        if (found) {
            ASSERT_EQ(found->key, probe);
        }
    }
    std::size_t visited = 0;
    table.for_each([&](const entry& e) {
        ++visited;
        EXPECT_EQ(expected.count(e.key), 1u);
    });
    EXPECT_EQ(visited, expected.size());
}

TEST(FlatTable, TaggedMatchesASet) {
    matches_a_set_through_random_changes<traits<true, 1>>();
}

TEST(FlatTable, TaggedWithSharedHashesMatchesASet) {
    matches_a_set_through_random_changes<traits<true, 16>>();
}

TEST(FlatTable, PlainWithSharedHashesMatchesASet) {
    matches_a_set_through_random_changes<traits<false, 16>>();
}

TEST(FlatTable, AnEmptyTableTakesAHintAndFindsNothing) {
    rp::index::flat_table<traits<true, 1>> table;
    table.prefetch(std::uint64_t{42});
    EXPECT_EQ(table.find(std::uint64_t{42}), nullptr);
    EXPECT_EQ(table.bytes(), 0u);
}

} // namespace
