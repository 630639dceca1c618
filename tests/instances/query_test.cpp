// SPDX-License-Identifier: Apache-2.0
// rp_query: capacity and overflow, matches only within the parent's subtree, refusals.
#include "core/records.h"
#include "fixture.h"

#include <cstdint>

namespace rp_instances_test {
namespace {

// A refusal of rp_query: its own detail lines, then the common last one.
std::string query_failure(int code, std::string_view details) {
    return message(" %%% Error while querying instance.", "rp_query", code,
                   std::string(details) + "     Instance query failed.\n");
}

rp_object* const untouched = reinterpret_cast<rp_object*>(0x5a5a);
constexpr int slots = 6;

// Instance I: r has A1 and A2; A1 has D1 and D2, A2 has D3. Instance J has a root only.
class Query : public InstanceTest {
  protected:
    void SetUp() override {
        InstanceTest::SetUp();
        r = make_instance("I");
        a1 = allocate("I", "A", r);
        a2 = allocate("I", "A", r);
        d3 = allocate("I", "D", a2);
        d1 = allocate("I", "D", a1);
        d2 = allocate("I", "D", a1);
        other = make_instance("J");
        new_messages();
    }

    // Queries into an array of `slots` entries whose tail past `capacity` must stay untouched.
    int query(const char* instance, const char* kind, rp_object* parent, int capacity) {
        objects.assign(slots, untouched);
        parent_after = parent;
        n_objects = -1;
        int status = -1;
        rp_query(instance, kind, &parent_after, capacity, objects.data(), &n_objects, &status);
        return status;
    }

    // The entries after the query: the handles found, then -1 up to `capacity`.
    std::vector<rp_object*> expected(std::vector<rp_object*> found, int capacity) const {
        found.resize(static_cast<std::size_t>(std::max(capacity, 0)), rp::no_handle());
        found.resize(slots, untouched);
        return found;
    }

    rp_object *r = nullptr, *a1 = nullptr, *a2 = nullptr, *other = nullptr;
    rp_object *d1 = nullptr, *d2 = nullptr, *d3 = nullptr;
    std::vector<rp_object*> objects;
    rp_object* parent_after = nullptr;
    int n_objects = -1;
};

const std::string a_overflows =
    query_failure(66, "     The number of \"A\" objects\n"
                      "     is larger than the object address array.\n");

struct capacity_case {
    int capacity;
    int n_objects;
    int status;
    std::string expected;
};

TEST_F(Query, CapacityDecidesHowManyAndWhetherItOverflows) {
    const capacity_case cases[] = {
        {5, 2, 0, ""},          {2, 2, 0, ""},  {1, 1, 6, a_overflows},
        {0, 0, 6, a_overflows}, {-1, 0, 0, ""}, // the first match ends the walk, without a message
    };
    const std::vector<rp_object*> both{a1, a2};
    for (const capacity_case& c : cases) {
        SCOPED_TRACE(c.capacity);
        EXPECT_EQ(query("I", "A", r, c.capacity), c.status);
        EXPECT_EQ(n_objects, c.n_objects);
        const std::vector<rp_object*> found(both.begin(), both.begin() + c.n_objects);
        EXPECT_EQ(objects, expected(found, c.capacity));
        EXPECT_EQ(parent_after, r);
        EXPECT_EQ(new_messages(), c.expected);
    }
}

struct match_case {
    const char* kind;
    rp_object* parent;
    int capacity;
    std::vector<rp_object*> found;
};

TEST_F(Query, ListsOnlyThatParentsObjectsInSiblingOrder) {
    const match_case cases[] = {
        {"B", r, 5, {}},
        {"a", r, 5, {a1, a2}},
        // A2's D follows A1's in preorder, but it is not under A1: it neither shows nor
        // overflows the array.
        {"D", a1, 5, {d1, d2}},
        {"d", a1, 2, {d1, d2}},
        {"D", a2, 5, {d3}},
    };
    for (const match_case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " capacity " + std::to_string(c.capacity));
        EXPECT_EQ(query("I", c.kind, c.parent, c.capacity), 0);
        EXPECT_EQ(n_objects, static_cast<int>(c.found.size()));
        EXPECT_EQ(objects, expected(c.found, c.capacity));
        EXPECT_EQ(new_messages(), "");
    }
}

struct refusal {
    const char* instance;
    const char* kind;
    rp_object* parent;
    int status;
    std::string expected;
};

TEST_F(Query, RefusalsLeaveEveryEntryEmpty) {
    int stray = 0;
    const std::string bad_parent =
        query_failure(62, "     Bad parent address given for object \"A\".\n");
    const refusal cases[] = {
        // The parent of an unknown instance is not looked at.
        {"nobody", "A", reinterpret_cast<rp_object*>(&stray), 1,
         query_failure(61, "     Instance \"nobody\" does not exist.\n")},
        {"I", "A", nullptr, 2, bad_parent},
        {"I", "A", other, 2, bad_parent},
        {"J", "A", r, 2, bad_parent},
        {"I", "A", reinterpret_cast<rp_object*>(&stray), 2, bad_parent},
        {"I", "X", r, 3, query_failure(63, "     No such object \"X\" in template \"T\".\n")},
        {"I", "r", r, 4, query_failure(64, "     Object \"R\" in template \"T\" has no parent.\n")},
        {"I", "D", r, 5, query_failure(65, "     Object \"R\" has no child called \"D\".\n")},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(std::string(c.instance) + " " + c.kind);
        EXPECT_EQ(query(c.instance, c.kind, c.parent, 4), c.status);
        EXPECT_EQ(n_objects, 0);
        EXPECT_EQ(objects, expected({}, 4));
        EXPECT_EQ(parent_after, c.parent);
        EXPECT_EQ(new_messages(), c.expected);
    }
    EXPECT_EQ(stray, 0);
}

} // namespace
} // namespace rp_instances_test
