// SPDX-License-Identifier: Apache-2.0
// Looking inside through the public entry points: definitions, object names, children,
// attributes and buffers; the sizes a call with too little room tells; refused handles.
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Names as a call hands them out: the text stored, one length per entry, and the status.
struct names {
    // The names stand end to end with no separator, so only the lengths can split them: 5 and 5
    // cut "NorthSouth" into North and South.
    std::string text;
    std::vector<int> lengths;
    // The numbers start at -1, which no test expects, so an output that the call leaves unwritten
    // fails its comparison.
    int count = -1;
    int total = -1;
    int status = -1;
};

// Returns both arrays at the full size asked for, whatever the status, so a test can tell the part
// the call filled from the part it left alone. The default room is more than the fixture's names
// need; tests of short room pass their own numbers, down to 0.
names definitions(int kind, int capacity = 8, int n_chars = 64) {
    names out;
    // The filler marks characters the call did not write: with room for 7, "North##" shows that no
    // piece of the second name was stored.
    out.text.assign(static_cast<std::size_t>(n_chars), '#');
    out.lengths.assign(static_cast<std::size_t>(capacity), -1);
    rp_definitions(kind, capacity, out.lengths.data(), n_chars, out.text.data(), &out.count,
                   &out.total, &out.status);
    return out;
}

// The name is cut by the length the call reports, so nothing here rests on a terminator. The
// status is checked here, which lets callers compare the name alone.
std::string object_name(int kind, const char* definition, rp_object* object) {
    char text[32] = {};
    int length = -1, status = -1;
    rp_objectname(kind, definition, object, sizeof text, text, &length, &status);
    EXPECT_EQ(status, 0);
    return std::string(text, static_cast<std::size_t>(length));
}

// Asks with room for eight handles, more than the fixture's objects have children. The vector is
// then cut to the reported count, so comparing it with an expected list checks number and order at
// once.
std::vector<rp_object*> children(int kind, const char* definition, rp_object* object) {
    std::vector<rp_object*> found(8, nullptr);
    int n = -1, status = -1;
    rp_children(kind, definition, object, 8, found.data(), &n, &status);
    EXPECT_EQ(status, 0);
    found.resize(static_cast<std::size_t>(n));
    return found;
}

// One entry of rp_attributes. What the value holds depends on the type: the number itself for a
// single number or an enum, but the count of characters or elements for a string or an array,
// whose contents come from rp_attributedata.
struct attribute {
    std::string name;
    int type;
    double value;
    // The doubles are compared exactly, which holds because the tests expect the very values that
    // were stored, such as 0.5.
    bool operator==(const attribute&) const = default;
};

// Joins the parallel arrays of one call into entries that can be compared as a whole. The names
// arrive packed in one text and are cut apart by their lengths.
std::vector<attribute> attributes(int kind, const char* definition, rp_object* object) {
    int types[8], lengths[8], n = -1, n_chars = -1, status = -1;
    double values[8];
    char text[128];
    rp_attributes(kind, definition, object, 8, types, values, lengths, sizeof text, text, &n,
                  &n_chars, &status);
    EXPECT_EQ(status, 0);
    std::vector<attribute> out;
    // The offset grows by the length of the entry just handled, and the same expression steps the
    // index. For title, units and scale the names start at 0, 5 and 10.
    for (int i = 0, at = 0; i < n; at += lengths[i++])
        out.push_back(
            {std::string(text + at, static_cast<std::size_t>(lengths[i])), types[i], values[i]});
    return out;
}

// Gives each test a fresh repository with two instances of one template: North, read from the
// definition file with its objects, and South, made empty by rp_new for the tests to fill.
class LookInside : public ::testing::Test {
  protected:
    void SetUp() override {
        int status = -1;
        rp_initialize(rp_test::scratch_path("messages.txt").c_str(), &status);
        ASSERT_EQ(status, 0);
        // The first argument of rp_read names an environment variable that holds the directory, so
        // the variable has to be set before the read.
        rp_test::set_env("RP_LOOK_INSIDE_TEST_DIR", rp_test::data_path("api").c_str());
        rp_read("RP_LOOK_INSIDE_TEST_DIR", "look_inside.def", &status);
        ASSERT_EQ(status, 0);
        rp_find("North", &north, &status);
        ASSERT_NE(north, nullptr);
        // South is made after the read has brought in North. The listing tests rely on this order
        // when they expect "NorthSouth".
        rp_new("South", "Plant", &south, &status);
        ASSERT_EQ(status, 0);
    }
    // GoogleTest runs this even when an assertion in SetUp has failed, so one test's repository
    // does not reach the next.
    void TearDown() override { rp_close(); }

    // These handles belong to the repository and are not freed here. rp_allocate takes the address
    // of its parent's handle, which is why tests pass &south there and plain south elsewhere.
    rp_object* north = nullptr;
    rp_object* south = nullptr;
};

TEST_F(LookInside, ListsEachKindInTheOrderMade) {
    // Each text is the kind's names run together, and the number of lengths doubles as the
    // expected count.
    struct {
        int kind;
        std::string text;
        std::vector<int> lengths;
    } const cases[] = {
        {RP_TEMPLATE, "Plant", {5}},
        {RP_ACCESS, "Everything", {10}},
        {RP_INSTANCE, "NorthSouth", {5, 5}},
    };
    for (const auto& c : cases) {
        const names got = definitions(c.kind);
        EXPECT_EQ(got.status, 0) << c.kind;
        EXPECT_EQ(got.count, static_cast<int>(c.lengths.size())) << c.kind;
        // Only the front is compared, since the rest of the 64 characters is still filler.
        EXPECT_EQ(got.text.substr(0, c.text.size()), c.text) << c.kind;
        EXPECT_EQ(std::vector<int>(got.lengths.begin(), got.lengths.begin() + got.count),
                  c.lengths);
    }
}

// With too little room: every length that has an entry, the names that fit whole as a prefix,
// and the full totals, which size a second call.
TEST_F(LookInside, TooLittleRoomTellsTheSizes) {
    // The stored text includes filler to show where writing stopped. With 2 entries and 7
    // characters, North takes 5 and South would need 10, so South is left out whole. With 1 entry,
    // South is left out although 64 characters would hold it. With 3 characters no name fits, yet
    // both lengths are told.
    struct {
        int capacity, n_chars;
        std::string stored;
        std::vector<int> lengths;
    } const cases[] = {
        {0, 0, "", {}},
        {2, 7, "North##", {5, 5}},
        {1, 64, "North#", {5}},
        {2, 3, "###", {5, 5}},
    };
    for (const auto& c : cases) {
        const names got = definitions(RP_INSTANCE, c.capacity, c.n_chars);
        EXPECT_EQ(got.status, 6) << c.stored;
        EXPECT_EQ(got.count, 2);
        EXPECT_EQ(got.total, 10);
        EXPECT_EQ(got.text.substr(0, c.stored.size()), c.stored);
        EXPECT_EQ(got.lengths, c.lengths);
    }
    // Null arrays with no room ask for the sizes alone: status 6 comes with the 10 characters of
    // "Everything".
    int count = -1, total = -1, status = -1;
    rp_definitions(RP_ACCESS, 0, nullptr, 0, nullptr, &count, &total, &status);
    EXPECT_EQ(status, 6);
    EXPECT_EQ(total, 10);
}

TEST_F(LookInside, DefinitionGivesItsRootAndTemplate) {
    // The names are asked for in another letter case and come back as they were stored. An access
    // or an instance is followed by its template's name, as in "EverythingPlant"; a template has
    // no second name, so its second length adds nothing.
    struct {
        int kind;
        const char* asked;
        std::string names;
        bool has_root;
    } const cases[] = {
        {RP_TEMPLATE, "PLANT", "Plant", true},
        {RP_ACCESS, "everything", "EverythingPlant", true},
        {RP_INSTANCE, "south", "SouthPlant", true},
    };
    for (const auto& c : cases) {
        char text[32] = {};
        int lengths[2] = {-1, -1}, status = -1;
        rp_object* root = nullptr;
        rp_definition(c.kind, c.asked, &root, sizeof text, text, lengths, &status);
        EXPECT_EQ(status, 0) << c.asked;
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(lengths[0] + lengths[1])), c.names);
        EXPECT_EQ(root != nullptr, c.has_root);
        // The root object bears the name Plant as the template does, so this answer holds for all
        // three kinds.
        EXPECT_EQ(object_name(c.kind, c.asked, root), "Plant");
    }
    rp_object* root = nullptr;
    int lengths[2], status = -1;
    // Short room for the names does not hold back the other outputs: the root is still given, and
    // the lengths still add up to 5 + 5.
    rp_definition(RP_INSTANCE, "South", &root, 0, nullptr, lengths, &status);
    EXPECT_EQ(status, 6);
    EXPECT_EQ(root, south);
    EXPECT_EQ(lengths[0] + lengths[1], 10);
}

TEST_F(LookInside, ChildrenInSiblingOrderAndMore) {
    // Two objects of the same kind under one parent can be told apart only by their handles, so
    // the order is checked against the handles rp_allocate returned.
    rp_object *first = nullptr, *second = nullptr;
    int status = -1;
    rp_allocate("South", "Pump", &south, &first, &status);
    rp_allocate("South", "Pump", &south, &second, &status);
    EXPECT_EQ(children(RP_INSTANCE, "South", south), (std::vector<rp_object*>{first, second}));
    EXPECT_EQ(children(RP_INSTANCE, "South", first), std::vector<rp_object*>{});
    EXPECT_EQ(children(RP_INSTANCE, "North", north).size(), 2u);

    // Room for one of two children: the first is stored, while the count tells the full 2.
    rp_object* one[1] = {nullptr};
    int n = -1;
    rp_children(RP_INSTANCE, "South", south, 1, one, &n, &status);
    EXPECT_EQ(status, 6);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(one[0], first);

    // Template and access trees are walked the same way.
    rp_object* template_root = nullptr;
    // Only the root is wanted here, so the call gives no room for names and its status is not
    // looked at.
    int lengths[2];
    rp_definition(RP_TEMPLATE, "Plant", &template_root, 0, nullptr, lengths, &status);
    // The template holds Pump once, as a kind, however many pumps an instance has.
    const std::vector<rp_object*> kinds = children(RP_TEMPLATE, "Plant", template_root);
    ASSERT_EQ(kinds.size(), 1u);
    EXPECT_EQ(object_name(RP_TEMPLATE, "Plant", kinds[0]), "Pump");
}

TEST_F(LookInside, AttributesWithTypesValuesAndBuffers) {
    rp_object* pump = nullptr;
    int status = -1;
    rp_allocate("South", "Pump", &south, &pump, &status);
    // The values lie in the order of the tree, South's root before its pump. Of the integers, 7 is
    // units, 2 is mode and the last three are the elements of stages, whose number stands in
    // int_counts. Of the reals, 0.5 is scale and the other two are curve.
    const int ints[] = {7, 2, 10, 20, 30};
    const int int_counts[] = {3};
    const double reals[] = {0.5, 1.25, 2.5};
    const int real_counts[] = {2};
    const char chars[] = "Alpha";
    const int char_counts[] = {5};
    rp_putdata("South", "Everything", 5, ints, 1, int_counts, 3, reals, 1, real_counts, 5, chars, 1,
               char_counts, &status);
    ASSERT_EQ(status, 0);

    // The third column follows the type: title gives 5 for the characters of "Alpha", units gives
    // its value 7, stages gives its 3 elements and curve its 2.
    EXPECT_EQ(attributes(RP_INSTANCE, "South", south),
              (std::vector<attribute>{{"title", 4, 5}, {"units", 1, 7}, {"scale", 3, 0.5}}));
    EXPECT_EQ(attributes(RP_INSTANCE, "South", pump),
              (std::vector<attribute>{{"mode", 2, 2}, {"stages", 5, 3}, {"curve", 6, 2}}));
    // North has two attributes where South, of the same template, has three: the list is that of
    // the object asked about.
    EXPECT_EQ(attributes(RP_INSTANCE, "North", north),
              (std::vector<attribute>{{"title", 4, 0}, {"units", 1, 99999999}}));

    // Positions count from 0 in the order rp_attributes lists, so 1 is stages. Three of the four
    // places are written and the last keeps its -1.
    int got_ints[4] = {-1, -1, -1, -1}, n = -1;
    double got_reals[2] = {};
    char got_chars[8] = {};
    rp_attributedata(RP_INSTANCE, "South", pump, 1, 4, got_ints, 2, got_reals, 8, got_chars, &n,
                     &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(std::vector<int>(got_ints, got_ints + 4), (std::vector<int>{10, 20, 30, -1}));
    // Only the array of the attribute's own type needs room; curve holds reals, so the other two
    // may be null.
    rp_attributedata(RP_INSTANCE, "South", pump, 2, 0, nullptr, 2, got_reals, 0, nullptr, &n,
                     &status);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(std::vector<double>(got_reals, got_reals + 2), (std::vector<double>{1.25, 2.5}));
    // Unlike names, which are stored whole or not at all, a buffer is stored as far as the room
    // goes: "Alp" of "Alpha", with the full 5 told.
    rp_attributedata(RP_INSTANCE, "South", south, 0, 0, nullptr, 0, nullptr, 3, got_chars, &n,
                     &status);
    EXPECT_EQ(status, 6);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(std::string(got_chars, 3), "Alp");

    // A single number such as units and an empty title both succeed with 0 elements. Positions 3,
    // one past South's last, and -1 are refused with status 4.
    struct {
        rp_object* object;
        int position, elements, status;
    } const others[] = {{south, 1, 0, 0}, {north, 0, 0, 0}, {south, 3, 0, 4}, {south, -1, 0, 4}};
    for (const auto& c : others) {
        rp_attributedata(RP_INSTANCE, c.object == south ? "South" : "North", c.object, c.position,
                         4, got_ints, 2, got_reals, 8, got_chars, &n, &status);
        EXPECT_EQ(status, c.status) << c.position;
        EXPECT_EQ(n, c.elements) << c.position;
    }
}

// A null array is an array without room, whatever capacity comes with it: never written, and
// status 6 with the full sizes when something was meant for it; the other arrays are filled.
TEST_F(LookInside, NullArraysHaveNoRoom) {
    rp_object* pump = nullptr;
    int status = -1;
    rp_allocate("South", "Pump", &south, &pump, &status);
    // Only integers are put, so title stays empty and scale keeps the value it was made with; the
    // last checks of this test count on both.
    const int ints[] = {7, 2, 10, 20, 30};
    const int counts[] = {3};
    rp_putdata("South", "Everything", 5, ints, 1, counts, 0, nullptr, 0, nullptr, 0, nullptr, 0,
               nullptr, &status);
    ASSERT_EQ(status, 0);

    // What one call told: its status and its first count.
    struct told {
        // Which count is meant varies by case: entries, characters, elements, or 1 when the root
        // came back as it should.
        int status, count;
    };
    int types[8], lengths[8];
    double values[8];
    char text[64];
    // Calls rp_attributes with any of the four arrays replaced by null while the capacities stay
    // as they are. Types and values are reset first, so a result left by an earlier call cannot
    // pass for a new one.
    const auto attributes_of = [&](rp_object* object, int* t, double* v, int* l, char* c) {
        std::fill(std::begin(types), std::end(types), -1);
        std::fill(std::begin(values), std::end(values), -1.0);
        int n = -1, n_chars = -1, s = -1;
        rp_attributes(RP_INSTANCE, "South", object, 8, t, v, l, sizeof text, c, &n, &n_chars, &s);
        return told{s, n};
    };
    // The calls are stored and run later by the loop below. They capture the arrays above by
    // reference, so they share them and must run inside this test.
    struct {
        const char* what;
        std::function<told()> call;
        told expected;
    } const cases[] = {
        {"rp_attributes, no types",
         [&] { return attributes_of(south, nullptr, values, lengths, text); },
         {6, 3}},
        {"rp_attributes, no values",
         [&] { return attributes_of(south, types, nullptr, lengths, text); },
         {6, 3}},
        {"rp_attributes, no lengths",
         [&] { return attributes_of(south, types, values, nullptr, text); },
         {6, 3}},
        {"rp_attributes, no names",
         [&] { return attributes_of(south, types, values, lengths, nullptr); },
         {6, 3}},
        {"rp_definitions, no lengths",
         [&] {
             int n = -1, n_chars = -1, s = -1;
             rp_definitions(RP_INSTANCE, 8, nullptr, sizeof text, text, &n, &n_chars, &s);
             return told{s, n_chars};
         },
         {6, 10}},
        {"rp_definitions, no names",
         [&] {
             int n = -1, n_chars = -1, s = -1;
             rp_definitions(RP_INSTANCE, 8, lengths, sizeof text, nullptr, &n, &n_chars, &s);
             return told{s, n_chars};
         },
         {6, 10}},
        {"rp_definition, no names",
         [&] {
             rp_object* root = nullptr;
             int s = -1;
             rp_definition(RP_INSTANCE, "South", &root, sizeof text, nullptr, lengths, &s);
             // The lengths are written although the names had nowhere to go: 5 for South and 5 for
             // Plant.
             return told{s, lengths[0] + lengths[1]};
         },
         {6, 10}},
        {"rp_definition, no lengths",
         [&] {
             rp_object* root = nullptr;
             int s = -1;
             rp_definition(RP_INSTANCE, "South", &root, sizeof text, text, nullptr, &s);
             // No length can be read back here, so the case checks that the root is still handed
             // out; a match counts as 1.
             return told{s, root == south};
         },
         {6, 1}},
        {"rp_objectname, no name",
         [&] {
             int length = -1, s = -1;
             rp_objectname(RP_INSTANCE, "South", pump, sizeof text, nullptr, &length, &s);
             return told{s, length};
         },
         {6, 4}},
        {"rp_children, no handles",
         [&] {
             int n = -1, s = -1;
             rp_children(RP_INSTANCE, "South", south, 4, nullptr, &n, &s);
             return told{s, n};
         },
         {6, 1}},
        {"rp_attributedata, no ints",
         [&] {
             int n = -1, s = -1;
             // Position 1 of the pump is stages, so 3 elements were meant for the missing array.
             rp_attributedata(RP_INSTANCE, "South", pump, 1, 8, nullptr, 0, nullptr, 0, nullptr, &n,
                              &s);
             return told{s, n};
         },
         {6, 3}},
    };
    for (const auto& c : cases) {
        const told got = c.call();
        EXPECT_EQ(got.status, c.expected.status) << c.what;
        EXPECT_EQ(got.count, c.expected.count) << c.what;
    }

    // The array that has room is filled all the same.
    attributes_of(south, nullptr, values, lengths, text);
    // In order: the empty title, the 7 put into units, and scale as it was made.
    EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{0, 7, 1.0e35}));
    attributes_of(south, types, nullptr, lengths, text);
    EXPECT_EQ(std::vector<int>(types, types + 3), (std::vector<int>{4, 1, 3}));
}

// A handle is compared with the named definition's objects before anything is read through it.
TEST_F(LookInside, RefusesWhatItCannotVouchFor) {
    // A non-null address inside the fixture where no rp_object lies. It may be passed along and
    // compared, but reading an object through it would be wrong.
    rp_object* const made_up = reinterpret_cast<rp_object*>(&south);
    // The statuses follow the order of the checks: 1 for the kind, 2 for the name within that
    // kind, 3 for the object. So South, an instance, is unknown as an access, and South's root is
    // refused under North although it is a live handle.
    struct {
        int kind;
        const char* definition;
        rp_object* object;
        int status;
    } const cases[] = {
        {0, "South", south, 1},
        {4, "South", south, 1},
        {RP_INSTANCE, "West", south, 2},
        {RP_ACCESS, "South", south, 2},
        {RP_INSTANCE, "North", south, 3},
        {RP_INSTANCE, "South", nullptr, 3},
        {RP_INSTANCE, "South", made_up, 3},
        {RP_TEMPLATE, "Plant", south, 3},
    };
    for (const auto& c : cases) {
        int status = -1, n = -1, total = -1, lengths[8];
        rp_object* found[2] = {};
        char text[8];
        rp_children(c.kind, c.definition, c.object, 2, found, &n, &status);
        EXPECT_EQ(status, c.status) << c.definition;
        // A refused call sets its count to 0 instead of leaving the -1, so a caller that loops
        // over the count does nothing.
        EXPECT_EQ(n, 0);
        // This call writes a single length, which lands in the first element of the array.
        rp_objectname(c.kind, c.definition, c.object, sizeof text, text, lengths, &status);
        EXPECT_EQ(status, c.status) << c.definition;
        EXPECT_EQ(lengths[0], 0);
        int types[2];
        double values[2];
        rp_attributes(c.kind, c.definition, c.object, 2, types, values, lengths, sizeof text, text,
                      &n, &total, &status);
        EXPECT_EQ(status, c.status) << c.definition;
        EXPECT_EQ(n, 0);
    }

    int status = -1;
    // The delete leaves south pointing at an object that is gone. The name is looked up first and
    // not found, hence status 2 and not 3.
    rp_delete("South", &status);
    rp_object* found[2];
    int n = -1;
    rp_children(RP_INSTANCE, "South", south, 2, found, &n, &status);
    EXPECT_EQ(status, 2);
    const names none = definitions(7);
    EXPECT_EQ(none.status, RP_INSPECT_NO_SUCH_KIND);
    EXPECT_EQ(none.count, 0);
    EXPECT_STREQ(rp_status_name("rp_children", 6), "RP_INSPECT_ARRAY_FULL");
    EXPECT_STREQ(rp_status_name("rp_attributedata", 4), "RP_INSPECT_NO_SUCH_ATTRIBUTE");
    // rp_definitions is given a kind but no definition name, so it has no status 2 to name.
    EXPECT_EQ(rp_status_name("rp_definitions", 2), nullptr);
}

} // namespace
