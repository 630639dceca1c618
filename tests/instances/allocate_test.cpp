// SPDX-License-Identifier: Apache-2.0
// rp_allocate: placement by kind, the template's spelling and attributes, memory, refusals.
#include "fixture.h"

#include "core/lookup.h"
#include "core/memory.h"
#include "support/files.h"
#include "support/fixture_dir.h"

namespace rp_instances_test {
namespace {

// A refusal of rp_allocate: its first detail line, then the common last one.
std::string allocation(int code, std::string_view detail) {
    // The caller gives the detail with its own indent and line end, because message() adds nothing
    // to it but the empty line that closes a message.
    return message(" %%% Error while allocating object.", "rp_allocate", code,
                   std::string(detail) + "     No object will be allocated.\n");
}

// Put into the output handle before a call that should be refused. Being neither null nor a handle
// from the library, it tells "left alone" from "set to null". It is only compared, so it must not
// be dereferenced.
rp_object* const not_written = reinterpret_cast<rp_object*>(0x5a5a);

using Allocate = InstanceTest;

// Copies the names into strings, so lists compare by text and not by the address of the name.
std::vector<std::string> names_of(const std::vector<rp_object*>& objects) {
    std::vector<std::string> names;
    for (const rp_object* object : objects)
        names.emplace_back(object->name);
    return names;
}

TEST_F(Allocate, ChildrenStayGroupedByKindInTemplateOrder) {
    rp_object* const r = make_instance("I");
    rp_object* const b1 = allocate("I", "B", r);
    rp_object* const a1 = allocate("I", "A", r);
    rp_object* const c1 = allocate("I", "C", r);
    rp_object* const a2 = allocate("I", "A", r);
    rp_object* const b2 = allocate("I", "B", r);
    // The template lists A, B, C, but the objects were made as B, A, C, A, B. Each goes behind the
    // siblings of its own kind and ahead of later kinds: a1 lands before b1, and a2 between a1 and
    // b1.
    EXPECT_EQ(children(r), (std::vector<rp_object*>{a1, a2, b1, b2, c1}));
    // children() follows only the child and sibling links, so the link back to the parent needs
    // its own check.
    for (rp_object* child : children(r))
        EXPECT_EQ(child->parent, r);
    EXPECT_EQ(new_messages(), "");
}

TEST_F(Allocate, LowerCaseKindGetsTheTemplatesSpelling) {
    rp_object* const r = make_instance("I");
    rp_object* const a = allocate("i", "a", r);
    rp_object* const d = allocate("I", "d", a);
    // Compares addresses: the object shares the template's name string. The next check compares
    // the text.
    EXPECT_EQ(a->name, template_object("A")->name);
    EXPECT_STREQ(a->name, "A");
    EXPECT_EQ(d->name, template_object("D")->name);
    EXPECT_EQ(children(a), std::vector<rp_object*>{d});
}

// A kind to allocate, the parent it needs and the attributes it should bring, in template order.
struct growth {
    const char* kind;
    const char* parent_kind; // null: under the root
    std::vector<expected_attribute> attributes;
};

TEST_F(Allocate, EachKindBringsItsAttributesUnset) {
    rp_object* const r = make_instance("I");
    rp_object* const a = allocate("I", "A", r);
    const growth cases[] = {
        {"A", nullptr, {{"count", 1}, {"weight", 3}}},
        {"B", nullptr, {}},
        {"C", nullptr, {{"mode", 2}}},
        {"D", "A", {{"label", 4}}},
    };
    for (const growth& c : cases) {
        SCOPED_TRACE(c.kind);
        const int before = memory_of("I");
        // The earlier allocations may have left I's counter current. Clearing it first means the
        // check below passes only if this allocation selects the counter itself.
        rp::memory::make_current(nullptr);
        rp_object* const object = allocate("I", c.kind, c.parent_kind ? a : r);
        const int k = static_cast<int>(c.attributes.size());
        // An object costs 48 and each attribute 40, so A with two attributes adds 128, C and D
        // with one add 88, and B with none adds 48.
        EXPECT_EQ(memory_of("I") - before, 48 + 40 * k);
        EXPECT_EQ(rp::memory::current(), rp::find_instance("I")->counter);
        expect_unset_attributes(object, template_object(c.kind), c.attributes);
    }
}

// The handles exist only once the test runs, so the table names the sort of parent and a lambda
// turns it into a pointer.
enum class parent_is { null, root, a_object, other_root, released, stray };

struct refusal {
    const char* instance;
    const char* kind;
    parent_is parent;
    int status;
    std::string expected;
};

TEST_F(Allocate, RefusalsCreateNothing) {
    rp_object* const r = make_instance("I");
    rp_object* const a = allocate("I", "A", r);
    rp_object* const other = make_instance("J");
    rp_object* const other_a = allocate("J", "A", other);
    // Kept past the deletion of K below, so that a handle which was once good is also tried as a
    // parent.
    rp_object* const released = allocate("K", "A", make_instance("K"));
    int status = -1;
    rp_delete("K", &status);
    ASSERT_EQ(status, 0);
    // Its address serves as a parent that is no object. The value is checked at the end, to show
    // that nothing was written through it.
    int stray = 0;
    const auto handle = [&](parent_is which) -> rp_object* {
        switch (which) {
        case parent_is::root:
            return r;
        case parent_is::a_object:
            return a;
        case parent_is::other_root:
            return other;
        case parent_is::released:
            return released;
        case parent_is::stray:
            return reinterpret_cast<rp_object*>(&stray);
        default:
            return nullptr;
        }
    };
    // A null parent, a root of another instance, a released object and a stray address all give
    // this same message.
    const std::string bad_parent_of_a =
        allocation(52, "     Bad parent address given for object \"A\".\n");
    // Some rows are wrong in two ways and so fix the order of the checks: "nobody" with a null
    // parent gives 1, not 2. In the "J" row an A is the right kind of parent for D, but it belongs
    // to I. Messages quote an unknown or misplaced child as the caller spelled it, while "r" is
    // reported as "R".
    const refusal cases[] = {
        {"nobody", "A", parent_is::null, 1,
         allocation(51, "     Instance \"nobody\" does not exist.\n")},
        {"I", "A", parent_is::null, 2, bad_parent_of_a},
        {"I", "A", parent_is::other_root, 2, bad_parent_of_a},
        {"I", "A", parent_is::released, 2, bad_parent_of_a},
        {"I", "A", parent_is::stray, 2, bad_parent_of_a},
        {"J", "D", parent_is::a_object, 2,
         allocation(52, "     Bad parent address given for object \"D\".\n")},
        {"I", "X", parent_is::root, 3,
         allocation(53, "     No such object \"X\" in Template \"T\".\n")},
        {"I", "r", parent_is::root, 4,
         allocation(54, "     Object \"R\" in template \"T\" has no parent.\n")},
        {"I", "D", parent_is::root, 5,
         allocation(55, "     Object \"R\" has no child called \"D\".\n")},
        {"I", "a", parent_is::a_object, 5,
         allocation(55, "     Object \"A\" has no child called \"a\".\n")},
    };
    // Also moves the read mark past the setup, so the first case sees only its own message.
    EXPECT_EQ(new_messages(), "");
    const int memory = memory_of("I");
    const int other_memory = memory_of("J");
    int* const current = rp::memory::current();
    for (const refusal& c : cases) {
        SCOPED_TRACE(std::string(c.instance) + " " + c.kind);
        // A local copy, since the call takes the parent's address; it is compared with a fresh
        // handle afterwards.
        rp_object* parent = handle(c.parent);
        rp_object* object = not_written;
        status = -1;
        rp_allocate(c.instance, c.kind, &parent, &object, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(object, not_written);
        EXPECT_EQ(parent, handle(c.parent));
        EXPECT_EQ(new_messages(), c.expected);
        EXPECT_EQ(rp::memory::current(), current);
    }
    // Checked once after all the cases, so an object or a charge left by any one of them shows
    // here.
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(memory_of("I"), memory);
    EXPECT_EQ(memory_of("J"), other_memory);
    EXPECT_EQ(children(r), std::vector<rp_object*>{a});
    EXPECT_EQ(children(a), std::vector<rp_object*>{});
    EXPECT_EQ(children(other_a), std::vector<rp_object*>{});
}

TEST_F(Allocate, ParentAndNewObjectAsOneVariable) {
    rp_object* const r = make_instance("I");
    rp_object* handle = r;
    int status = -1;
    rp_allocate("I", "C", &handle, &handle, &status);
    EXPECT_EQ(status, 0);
    // The variable keeps the parent although the object was made, so the new child has to be
    // looked for under the root.
    EXPECT_EQ(handle, r);
    ASSERT_EQ(names_of(children(r)), std::vector<std::string>{"C"});
    rp_allocate("I", "R", &handle, &handle, &status); // a refusal leaves it alone too
    EXPECT_EQ(status, 4);
    EXPECT_EQ(handle, r);
}

// A template nested 10,000 levels deep, grown to its full depth, queried at the bottom and
// deleted: nothing on the way may recurse.
TEST_F(Allocate, DeepTreesNeedNoRecursion) {
    constexpr int depth = 10000;
    const std::string definition =
        "Template Deep\n" +
        rp_test::nested_object_lines(depth, [](int level) { return "L" + std::to_string(level); });
    rp_test::write_file(rp_test::scratch_path("deep.def"), definition + "EndTemplate\n");
    rp_test::set_env("RP_INSTANCES_DEEP_DIR", rp_test::scratch_dir().c_str());
    int status = -1;
    rp_read("RP_INSTANCES_DEEP_DIR", "deep.def", &status);
    ASSERT_EQ(status, 0);

    rp_object* root = nullptr;
    rp_new("Chain", "Deep", &root, &status);
    ASSERT_EQ(status, 0);
    rp_object* bottom = root;
    // Starts at 1 because rp_new has already made the outermost object; the loop adds the other
    // 9,999.
    for (int level = 1; level < depth; ++level)
        bottom = allocate("Chain", ("L" + std::to_string(level)).c_str(), bottom);
    // Five letters in "Chain", 45 for the header and 48 for each of the 10,000 objects, root
    // included: 480,050.
    EXPECT_EQ(memory_of("Chain"), 5 + 45 + 48 * depth);

    rp_object* parent = bottom->parent;
    rp_object* found = nullptr;
    int n_objects = -1;
    // There is one match for an array of one entry, so the query must end without overflow.
    rp_query("Chain", bottom->name, &parent, 1, &found, &n_objects, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(found, bottom);
    rp_delete("Chain", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(new_messages(), "");
}

} // namespace
} // namespace rp_instances_test
