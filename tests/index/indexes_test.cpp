// SPDX-License-Identifier: Apache-2.0
// The side indexes: the repository check notices one out of step with the records, and an
// index that runs out of memory declines from then on while every result stays the same.
#include "core/binding.h"
#include "core/consistency.h"
#include "core/constructors.h"
#include "core/heap.h"
#include "core/lookup.h"
#include "core/memory.h"
#include "core/test_hooks.h"
#include "index/indexes.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"
#include "support/index_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool mentions(const std::vector<std::string>& problems, const std::string& text) {
    return std::any_of(problems.begin(), problems.end(), [&](const std::string& problem) {
        return problem.find(text) != std::string::npos;
    });
}

void read_plant() {
    rp_test::set_env("RP_INDEXED", rp_test::data_path("index").c_str());
    int status = -1;
    rp_read("RP_INDEXED", "indexed.def", &status);
    ASSERT_EQ(status, 0);
}

// A lookup the indexes answered before the object was dropped from them: the walk answers
// now, as before, and the check reports the difference.
TEST(Indexes, CheckFindsAnObjectDroppedFromThem) {
    rp::test_hooks::keep_trees_from(1);
    int status = -1;
    rp_initialize(rp_test::scratch_path("dropped.messages").c_str(), &status);
    read_plant();
    rp_object* root = nullptr;
    rp_new("Site", "Plant", &root, &status);
    rp_object* unit = nullptr;
    rp_allocate("Site", "Unit", &root, &unit, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});

    rp_object* yard = nullptr;
    rp_new("Yard", "Plant", &yard, &status);
    rp_allocate("Yard", "Unit", &yard, &unit, &status);

    rp::test_hooks::unindex(root);
    rp::test_hooks::unindex(unit);
    rp_object* pipe = nullptr;
    rp_allocate("Site", "Pipe", &root, &pipe, &status);
    EXPECT_EQ(status, 0) << "a parent the index does not know is found by the walk";
    const std::vector<std::string> problems = rp::consistency_problems();
    EXPECT_TRUE(mentions(problems, "index: Site: tree not indexed"));
    EXPECT_TRUE(mentions(problems, "index: Yard: object Unit not indexed"));
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
}

// A template root with `n` Integer attributes a0, a1, ..., made by the constructors.
rp_object* long_list_root(int n) {
    rp_template* t = rp::append_template("Long");
    t->root = rp::make_root_object(t, "Gauge");
    for (int i = 0; i < n; ++i)
        rp::add_attribute(t, t->root, "a" + std::to_string(i), rp::attr_type::integer);
    return t->root;
}

// The name of the last attribute of long_list_root(n), in either letter case.
std::string last_of_long_list(int n, char letter = 'a') {
    return letter + std::to_string(n - 1);
}

constexpr int long_list = static_cast<int>(rp::index::long_attribute_list);

TEST(Indexes, CheckFindsALongAttributeListChangedBehindTheirBack) {
    rp_object* root = long_list_root(long_list + 4);
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    const std::string last_name = last_of_long_list(long_list + 4);
    rp_attribute* last = root->attributes; // found by a walk of its own, to compare with
    while (last && !rp::same_name(last->name, last_name))
        last = last->next;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(rp::find_attribute(root, last_of_long_list(long_list + 4, 'A')), last);
    // One more attribute linked at the tail without the constructor.
    auto* stray = rp::heap::obtain_record<rp_attribute>();
    stray->name = rp::heap::copy_name("late", rp::heap::name_charge::current);
    stray->type = static_cast<int>(rp::attr_type::integer);
    last->next = stray;
    EXPECT_TRUE(mentions(rp::consistency_problems(),
                         "index: Long: the attributes of Gauge indexed out of step"));
    EXPECT_TRUE(mentions(rp::consistency_problems(),
                         "index: Long: attribute late of Gauge indexed out of step"));
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
}

// Only the constructors can repeat a name in one object: lookups by text still find the
// first, and a lookup by identity leaves the list to the walk, which finds the one asked.
TEST(Indexes, LongListsWithARepeatedNameFindTheFirstByTextAndWalkForIdentity) {
    rp_object* root = long_list_root(long_list + 2);
    rp_attribute* again =
        rp::add_attribute(rp::find_template("Long"), root, "A3", rp::attr_type::real);
    rp_attribute* first = rp::find_attribute(root, "a3");
    ASSERT_NE(first, again);
    EXPECT_STREQ(first->name, "a3");
    EXPECT_EQ(rp::find_attribute(root, last_of_long_list(long_list + 2, 'A'))->next, again)
        << "appended at the tail";
    EXPECT_EQ(rp::find_attribute_by_identity(root, again->name), again);
    EXPECT_EQ(rp::find_attribute_by_identity(root, first->name, again), first);
    EXPECT_GT(rp::test_hooks::index_declines(rp::decline_reason::repeated_attribute), 0);
    EXPECT_EQ(rp::find_attribute(root, "missing"), nullptr);
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    rp_close();
}

// Everything a caller can observe of one session: statuses, query results, values, sizes
// and the dump.
std::string session(const std::string& tag) {
    std::ostringstream seen;
    int status = -1;
    read_plant();
    rp_object* root = nullptr;
    rp_new("Site", "Plant", &root, &status);
    seen << "new " << status;
    const char* kinds[] = {"Pipe", "Unit", "Gauge", "Pipe", "Unit", "Unit", "Gauge"};
    for (const char* kind : kinds) {
        rp_object* made = nullptr;
        rp_allocate("Site", kind, &root, &made, &status);
        seen << " " << kind << " " << status;
    }
    rp_object* units[8];
    int n_units = -1;
    rp_query("Site", "Unit", &root, 8, units, &n_units, &status);
    seen << " query " << n_units << " " << status;
    const int ints[] = {7, 1, 2, 3, 9, 8, 7, 6, 5, 4, 3, 2};
    const double reals[] = {0.5, 1.5, 2.5};
    const char chars[] = "ab";
    const int char_counts[] = {1, 1};
    rp_putdata("Site", "All", 12, ints, 0, nullptr, 3, reals, 0, nullptr, 2, chars, 2, char_counts,
               &status);
    seen << " put " << status;
    int sizes[6] = {};
    rp_getsize("Site", "All", &sizes[0], &sizes[1], &sizes[2], &sizes[3], &sizes[4], &sizes[5],
               &status);
    seen << " sizes";
    for (const int size : sizes)
        seen << " " << size;
    rp_delete("Read", &status);
    rp_object* found = nullptr;
    rp_find("Site", &found, &status);
    seen << " find " << (found == root) << "\n";
    const std::string dump = rp_test::scratch_path(tag + ".dump");
    rp_dump(dump.c_str(), 1, 1, 1, &status);
    seen << rp_test::read_text(dump);
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{}) << tag;
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0) << tag;
    return seen.str();
}

// The transfer walk's search among a parent's children takes the child after a hint, or ends
// a run of one name at its last, only where the children stand as runs of one name; where a
// child was placed off its kind's position it finds the first of the name, index or not.
TEST(Indexes, ChildSearchTrustsRunsOnlyWhereChildrenStandGrouped) {
    int status = -1;
    rp_initialize(rp_test::scratch_path("child_search.messages").c_str(), &status);
    read_plant();
    const rp_object* const plant = rp::find_template("Plant")->root;
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "indexed" : "walked");
        rp::test_hooks::set_indexes_enabled(indexed);
        const std::string grouped_name = indexed ? "GroupedOn" : "GroupedOff";
        rp_object* grouped = nullptr;
        rp_new(grouped_name.c_str(), "Plant", &grouped, &status);
        rp_object *unit1 = nullptr, *unit2 = nullptr, *pipe = nullptr;
        rp_allocate(grouped_name.c_str(), "Pipe", &grouped, &pipe, &status);
        rp_allocate(grouped_name.c_str(), "Unit", &grouped, &unit1, &status);
        rp_allocate(grouped_name.c_str(), "Unit", &grouped, &unit2, &status);
        ASSERT_EQ(grouped->first_child, unit1); // kind placement: Unit, Unit, Pipe
        EXPECT_EQ(rp::next_child_named(grouped, unit1, "Unit", plant), unit2);
        EXPECT_EQ(rp::next_child_named(grouped, unit2, "Unit", plant), nullptr);
        EXPECT_EQ(rp::first_child_named(grouped, "Pipe", plant, unit2), pipe);
        EXPECT_EQ(rp::first_child_named(grouped, "pipe", plant, nullptr), pipe);
        EXPECT_EQ(rp::first_child_named(grouped, "Gauge", plant, unit2), nullptr);

        // Pipe, Unit, Pipe: the Pipe after the Unit is not the first Pipe, nor does the first
        // Pipe end the run of its name.
        const std::string mixed_name = indexed ? "MixedOn" : "MixedOff";
        rp_object* mixed = nullptr;
        rp_new(mixed_name.c_str(), "Plant", &mixed, &status);
        rp_object* first_pipe = nullptr;
        rp_allocate(mixed_name.c_str(), "Pipe", &mixed, &first_pipe, &status);
        rp_instance* const header = rp::find_instance(mixed_name);
        rp_object* const unit = rp::make_child_object(header, mixed, "Unit", rp::append_position);
        rp_object* const second_pipe =
            rp::make_child_object(header, mixed, "Pipe", rp::append_position);
        ASSERT_EQ(unit->next_sibling, second_pipe);
        rp::bind_tree(header); // the template's strings, as the API gives
        EXPECT_EQ(rp::first_child_named(mixed, "Pipe", plant, unit), first_pipe);
        EXPECT_EQ(rp::next_child_named(mixed, first_pipe, "Pipe", plant), second_pipe);
        EXPECT_EQ(rp::next_child_named(mixed, nullptr, "Unit", plant), unit);
    }
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
}

// The k-th block the indexes ask for fails, for every k until the session asks for fewer;
// with the small trees left out of the indexes, as they are, and with every tree kept.
TEST(Indexes, EachIndexBlockFailingInTurnChangesNoResult) {
    int status = -1;
    rp_initialize(rp_test::scratch_path("failing.messages").c_str(), &status);
    const std::string expected = session("whole");
    EXPECT_EQ(rp::test_hooks::index_declines(), 0);
    for (const std::int64_t kept_from : {0, 1}) {
        rp::test_hooks::keep_trees_from(kept_from);
        long long k = 1;
        for (;; ++k) {
            rp::test_hooks::fail_index_allocation(k);
            const std::string seen = session("failing at " + std::to_string(k));
            if (rp::test_hooks::index_declines(rp::decline_reason::no_memory) == 0) {
                rp::test_hooks::fail_index_allocation(0);
                break; // the session asked for fewer blocks than k
            }
            EXPECT_EQ(seen, expected)
                << "index block " << k << " failing, trees kept from " << kept_from;
            rp::test_hooks::clear_index_declines();
        }
        EXPECT_GT(k, 10) << "the session exercises the indexes";
    }
}

// Where an index block fails: in the read, in the instance's growth by one object.
struct lost_case {
    const char* name;
    bool in_read;
    long long block; // the k-th index block from the failing call on
};

// By name: printed as raw bytes, the padding after `in_read` would be read uninitialised.
void PrintTo(const lost_case& c, std::ostream* out) {
    *out << c.name;
}

class IndexesLost : public testing::TestWithParam<lost_case> {};

// After the failing call the caller can see that the library runs without its indexes; the
// next call makes them anew, and from then on every lookup answers from them (none declines,
// kind runs, bound objects and long attribute lists included) and they agree with the
// records.
TEST_P(IndexesLost, TheyComeBackAtTheNextCall) {
    const lost_case& c = GetParam();
    rp::test_hooks::keep_trees_from(1); // the fixture's small trees exercise every index
    int status = -1;
    rp_initialize(rp_test::scratch_path(std::string(c.name) + ".messages").c_str(), &status);
    if (c.in_read)
        rp::test_hooks::fail_index_allocation(c.block);
    read_plant();
    rp_object* root = nullptr;
    if (!c.in_read) {
        rp_new("Site", "Plant", &root, &status);
        rp::test_hooks::fail_index_allocation(c.block);
        rp_object* made = nullptr;
        rp_allocate("Site", "Gauge", &root, &made, &status);
        ASSERT_EQ(status, 0);
    }
    const rp_test::index_report after_failure = rp_test::indexes_now();
    EXPECT_EQ(after_failure.in_use, 0);
    EXPECT_EQ(after_failure.dropped, 1);
    EXPECT_EQ(after_failure.rebuilt, 0);
    rp::test_hooks::clear_index_declines();

    if (c.in_read)
        rp_new("Site", "Plant", &root, &status);
    for (const char* kind : {"Pipe", "Unit", "Gauge", "Gauge", "Pipe"}) {
        rp_object* made = nullptr;
        rp_allocate("Site", kind, &root, &made, &status);
        ASSERT_EQ(status, 0);
    }
    rp_object* units[8];
    int n_units = -1;
    rp_query("Site", "Unit", &root, 8, units, &n_units, &status);
    EXPECT_EQ(status, 0);
    const int ints[] = {7, 1, 2, 3, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8};
    rp_putdata("Read", "All", 16, ints, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
               &status);
    rp_object* found = nullptr;
    rp_find("Read", &found, &status);
    EXPECT_NE(found, nullptr);

    const rp_test::index_report back = rp_test::indexes_now();
    EXPECT_EQ(back.in_use, 1);
    EXPECT_EQ(back.dropped, 1);
    EXPECT_EQ(back.rebuilt, 1);
    EXPECT_EQ(rp::test_hooks::index_declines(), 0) << "a lookup walked after the indexes came back";
    EXPECT_GT(rp::test_hooks::index_heap_bytes(), 0u);
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, IndexesLost,
                         testing::Values(lost_case{"first_block_of_the_read", true, 1},
                                         lost_case{"within_the_read", true, 12},
                                         lost_case{"late_in_the_read", true, 40},
                                         lost_case{"first_block_of_the_growth", false, 1},
                                         lost_case{"within_the_growth", false, 2}),
                         [](const testing::TestParamInfo<lost_case>& info) {
                             return std::string(info.param.name);
                         });

// A template Wide of `n` kinds of child C0, C1, ... under its root, an access to every kind
// and an instance of `n` children of the first kind: each reaches the threshold while it is
// read. A template Narrow and an instance of it stay small.
std::string threshold_model(int n) {
    std::string kinds, access;
    for (int i = 0; i < n; ++i) {
        const std::string name = "C" + std::to_string(i);
        kinds += "    Object " + name + "\n      Integer v\n    EndObject\n";
        access += "    Object " + name + "\n    EndObject\n";
    }
    std::string children;
    for (int i = 0; i < n; ++i)
        children += "    Object C0\n      Integer v " + std::to_string(i) + "\n    EndObject\n";
    return "Template Wide\n  Object W\n" + kinds + "  EndObject\nEndTemplate\n" +
           "Access All\n  Object W\n" + access + "  EndObject\nEndAccess\n" +
           "Instance Many\n  Object W\n" + children + "  EndObject\nEndInstance\n" +
           "Template Narrow\n  Object N\n    Object Leaf\n    EndObject\n  EndObject\n"
           "EndTemplate\nInstance Few\n  Object N\n    Object Leaf\n    EndObject\n"
           "  EndObject\nEndInstance\n";
}

// The values of every C0 child of `root`, found by rp_query.
std::vector<int> queried_values(rp_object* root) {
    std::vector<rp_object*> found(100);
    int n = -1, status = -1;
    rp_query("Many", "C0", &root, static_cast<int>(found.size()), found.data(), &n, &status);
    EXPECT_EQ(status, 0);
    std::vector<int> values;
    for (int i = 0; i < n; ++i)
        values.push_back(static_cast<int>(found[static_cast<std::size_t>(i)]->attributes->value));
    return values;
}

// Small trees are left out of the indexes, and every lookup about them walks without a
// decline counted; a tree that reaches the threshold in the read is noted whole, its objects
// bound so far and its kind runs included, and kept from then on.
TEST(Indexes, TreesReachingTheThresholdInTheReadAreKeptWhole) {
    int status = -1;
    rp_initialize(rp_test::scratch_path("threshold.messages").c_str(), &status);
    const int n = static_cast<int>(rp::index::kept_tree_objects) + 8;
    rp_test::write_file(rp_test::scratch_path("threshold.def"), threshold_model(n));
    rp_test::set_env("RP_THRESHOLD", rp_test::scratch_dir().c_str());
    rp_read("RP_THRESHOLD", "threshold.def", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    EXPECT_EQ(rp::test_hooks::index_declines(), 0);

    rp_object* const many = rp::find_instance("Many")->root;
    EXPECT_TRUE(rp::index::fully_bound(rp::find_access("All")->root));
    EXPECT_TRUE(rp::index::fully_bound(many));
    EXPECT_FALSE(rp::index::fully_bound(rp::find_instance("Few")->root)) << "not kept";
    rp_object* few = nullptr;
    rp_find("Few", &few, &status);
    EXPECT_EQ(few, rp::find_instance("Few")->root);

    const std::vector<int> indexed = queried_values(many);
    EXPECT_EQ(indexed.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(rp::test_hooks::index_declines(), 0);
    rp::test_hooks::set_indexes_enabled(false);
    EXPECT_EQ(queried_values(many), indexed);
    rp::test_hooks::set_indexes_enabled(true);

    rp::test_hooks::unindex(many->first_child->next_sibling);
    EXPECT_TRUE(mentions(rp::consistency_problems(), "index: Many: object C0 not indexed"));
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
}

// Allocates `count` children of the instance's root in turn of the kinds Pipe, Unit, Gauge.
void grow_site(rp_object* root, int count, const char* instance = "Site") {
    const char* kinds[] = {"Pipe", "Unit", "Gauge"};
    for (int i = 0; i < count; ++i) {
        rp_object* made = nullptr;
        int status = -1;
        rp_allocate(instance, kinds[i % 3], &root, &made, &status);
        ASSERT_EQ(status, 0);
    }
}

// rp_new of an instance of Plant called `name`, grown by `count` children as grow_site does.
rp_object* new_site(const char* name, int count) {
    int status = -1;
    rp_object* root = nullptr;
    rp_new(name, "Plant", &root, &status);
    EXPECT_EQ(status, 0);
    grow_site(root, count, name);
    return root;
}

// The number of Units rp_query finds under the root of the instance `name`.
int units_in(const char* name, rp_object* root) {
    rp_object* units[64];
    int n_units = -1;
    int status = -1;
    rp_query(name, "Unit", &root, 64, units, &n_units, &status);
    EXPECT_EQ(status, 0);
    return n_units;
}

// An instance grown past the threshold by rp_allocate is kept, and its small template with
// it, which the kind runs need; the template's blocks stay after the instance goes, its
// records' blocks do not. Where the indexes run out of memory as the tree reaches the
// threshold, the next call makes them anew with that tree kept.
TEST(Indexes, AnInstanceGrownPastTheThresholdIsKeptWithItsTemplate) {
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing at the threshold" : "whole");
        int status = -1;
        rp_initialize(rp_test::scratch_path("grown.messages").c_str(), &status);
        read_plant();
        const long long records_before =
            rp::test_hooks::live_blocks() - rp::test_hooks::index_blocks();
        const int small = static_cast<int>(rp::index::kept_tree_objects) - 2;
        rp_object* const root = new_site("Site", small);
        EXPECT_FALSE(rp::index::fully_bound(root)) << "a small instance is not kept";
        if (failing)
            rp::test_hooks::fail_index_allocation(1);
        grow_site(root, 1); // the tree now has the threshold's number of objects
        EXPECT_EQ(rp_test::indexes_now().in_use, failing ? 0 : 1);
        grow_site(root, 60);
        EXPECT_EQ(rp_test::indexes_now().rebuilt, failing ? 1 : 0);
        EXPECT_EQ(units_in("Site", root), (small + 61 + 1) / 3);
        EXPECT_EQ(rp::test_hooks::index_declines(), 0);
        EXPECT_TRUE(rp::index::fully_bound(root));
        EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});

        rp_delete("Site", &status);
        EXPECT_EQ(rp::test_hooks::live_blocks() - rp::test_hooks::index_blocks(), records_before);
        EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
        rp_close();
        EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
    }
}

// The tables a large instance grew give their room back as it goes, and what they still hold
// for a kept instance beside it stays found.
TEST(Indexes, TablesGiveBackTheRoomOfAnInstanceThatWent) {
    int status = -1;
    rp_initialize(rp_test::scratch_path("room.messages").c_str(), &status);
    read_plant();
    const int kept_children = static_cast<int>(rp::index::kept_tree_objects) + 8;
    rp_object* const kept = new_site("Kept", kept_children);
    const std::size_t beside = rp::test_hooks::index_heap_bytes();

    new_site("Site", 3000);
    const std::size_t grown = rp::test_hooks::index_heap_bytes();
    EXPECT_GT(grown, beside + 3000 * sizeof(void*));
    rp_delete("Site", &status);
    // A table may stay a few times larger than the few entries left need, not as large as
    // the instance made it.
    EXPECT_LT(rp::test_hooks::index_heap_bytes(), beside + (grown - beside) / 8);

    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    EXPECT_EQ(units_in("Kept", kept), (kept_children + 1) / 3);
    EXPECT_EQ(rp::test_hooks::index_declines(), 0);
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
}

// A caller who never ran short sees the indexes in use, never dropped nor made anew.
TEST(Indexes, InUseUntilMemoryRunsShort) {
    int status = -1;
    rp_initialize(rp_test::scratch_path("in_use.messages").c_str(), &status);
    read_plant();
    const rp_test::index_report now = rp_test::indexes_now();
    EXPECT_EQ(now.in_use, 1);
    EXPECT_EQ(now.dropped, 0);
    EXPECT_EQ(now.rebuilt, 0);
    rp_close();
}

} // namespace
