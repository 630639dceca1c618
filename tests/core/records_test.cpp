// SPDX-License-Identifier: Apache-2.0
// Repository records: constructors, memory charges, child placement, walk, lookups, binding.
#include "core/binding.h"
#include "core/constructors.h"
#include "core/lookup.h"
#include "core/memory.h"
#include "core/walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Follows the sibling links from the first child, so the result shows both which children there
// are and their order.
std::vector<std::string> child_names(const rp_object* parent) {
    std::vector<std::string> names;
    for (const rp_object* c = parent->first_child; c; c = c->next_sibling)
        names.emplace_back(c->name);
    return names;
}

// make_root_object returns the root without the header's root being relied on, so it is stored
// here by hand. Afterwards the template's counter is the current one, which
// CounterWrapsInsteadOfOverflowing depends on.
rp_template* template_with_root(const char* name, const char* root_name) {
    rp_template* t = rp::append_template(name);
    t->root = rp::make_root_object(t, root_name);
    return t;
}

// A template header costs 36 plus its name with the closing zero, so "T" gives 38. The root named
// "Root" adds 53, which makes 91, and the attribute "a" adds 42 to reach 133.
TEST(Records, TemplateCounterOfWorkedExample) {
    rp_template* t = template_with_root("T", "Root");
    EXPECT_EQ(*t->counter, 38 + 53);
    rp::add_attribute(t, t->root, "a", rp::attr_type::integer);
    EXPECT_EQ(*t->counter, 133);
}

TEST(Records, InstanceOfWorkedExampleCosts135AfterBinding) {
    rp_template* t = template_with_root("T", "Root");
    rp::add_attribute(t, t->root, "a", rp::attr_type::integer);

    rp_instance* i = rp::append_instance("I1");
    i->root = rp::make_root_object(i, "Root");
    rp::add_attribute(i, i->root, "a", rp::attr_type::integer);
    EXPECT_EQ(*i->counter, 47 + 53 + 42);

    // Binding finds the template through the root's name, not through the name "I1". The instance
    // gives up its own copies of "Root" (5 bytes with the zero) and "a" (2 bytes), so 142 falls to
    // 135.
    rp::bind_tree(i);
    EXPECT_EQ(*i->counter, 135);
    EXPECT_EQ(i->templ, t);
    // These compare pointers, not text: after binding both records share one string, which belongs
    // to the template.
    EXPECT_EQ(i->root->name, t->root->name);
    EXPECT_EQ(i->root->attributes->name, t->root->attributes->name);
    EXPECT_EQ(*t->counter, 133) << "binding charges the instance, never the template";

    rp::bind_tree(i);
    EXPECT_EQ(*i->counter, 135) << "binding twice costs nothing";
}

// The value is held as a double for all these types. Integers and enumerations start at 99999999,
// reals at 1.0e35, and strings and arrays at 0 with no data attached.
TEST(Records, NewAttributesHoldTheirUnsetValues) {
    rp_template* t = template_with_root("T", "R");
    struct Case {
        rp::attr_type type;
        double value;
    };
    for (const Case c :
         {Case{rp::attr_type::integer, 99999999.0}, Case{rp::attr_type::enumeration, 99999999.0},
          Case{rp::attr_type::real, 1.0e35}, Case{rp::attr_type::string, 0.0},
          Case{rp::attr_type::intarray, 0.0}, Case{rp::attr_type::realarray, 0.0}}) {
        // The name "x" is used again for every case under the same root, so a duplicate attribute
        // name is accepted here.
        const rp_attribute* a = rp::add_attribute(t, t->root, "x", c.type);
        EXPECT_EQ(a->type, static_cast<int>(c.type));
        EXPECT_EQ(a->value, c.value);
        EXPECT_EQ(a->data, nullptr);
    }
    // Without an object to hang it on, no attribute is made and the result is null.
    EXPECT_EQ(rp::add_attribute(t, nullptr, "x", rp::attr_type::real), nullptr);
}

// The names are neither sorted nor in sorted order when created, so "cab" can come only from
// appending at the end of the list.
TEST(Records, AttributesKeepCreationOrder) {
    rp_template* t = template_with_root("T", "R");
    for (const char* n : {"c", "a", "b"})
        rp::add_attribute(t, t->root, n, rp::attr_type::real);
    std::string order;
    for (const rp_attribute* a = t->root->attributes; a; a = a->next)
        order += a->name;
    EXPECT_EQ(order, "cab");
}

// The position is the number of existing siblings that stay in front of the new child. With A, B
// and C in place, 2 puts N between B and C, while 3 and anything larger put it last.
TEST(Records, ChildPlacementByPosition) {
    struct Case {
        std::int32_t position;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"N", "A", "B", "C"}}, {1, {"A", "N", "B", "C"}},        {2, {"A", "B", "N", "C"}},
        {3, {"A", "B", "C", "N"}}, {99999999, {"A", "B", "C", "N"}},
    };
    for (const Case& c : cases) {
        // The position is part of the name so that the templates made by this loop have different
        // names.
        rp_template* t = template_with_root(("T" + std::to_string(c.position)).c_str(), "R");
        for (const char* n : {"A", "B", "C"})
            rp::make_child_object(t, t->root, n, rp::append_position);
        rp_object* n = rp::make_child_object(t, t->root, "N", c.position);
        EXPECT_EQ(child_names(t->root), c.expected) << "position " << c.position;
        EXPECT_EQ(n->parent, t->root);
        EXPECT_EQ(n->tag, rp::object_tag);
    }
}

// With no siblings to count past, position 5 still makes the object the first child.
TEST(Records, FirstChildIgnoresPosition) {
    rp_template* t = template_with_root("T", "R");
    rp_object* only = rp::make_child_object(t, t->root, "A", 5);
    EXPECT_EQ(t->root->first_child, only);
    EXPECT_EQ(only->next_sibling, nullptr);
}

// R(A(C), B(D)): the preorder walk and a lookup from a cursor that is not the root.
struct SmallTree : ::testing::Test {
    // Members are initialised in the order they are declared, so the template and the parents must
    // stand before their children. Creation order is A, B, C, D, which differs from the preorder
    // A, C, B, D, so a walk by creation order would fail the tests below.
    rp_template* t = template_with_root("T", "R");
    rp_object* a = rp::make_child_object(t, t->root, "A", rp::append_position);
    rp_object* b = rp::make_child_object(t, t->root, "B", rp::append_position);
    rp_object* c = rp::make_child_object(t, a, "C", rp::append_position);
    rp_object* d = rp::make_child_object(t, b, "D", rp::append_position);
};

TEST_F(SmallTree, PreorderVisitsParentsBeforeChildren) {
    std::string order;
    for (const rp_object* o = t->root; o; o = rp::next_preorder(o))
        order += o->name;
    EXPECT_EQ(order, "RACBD");
}

// A walk is not confined to the subtree it starts in: from C it climbs past A and goes on to B and
// D. find_object_from likewise searches from its cursor to the end of the tree, the cursor
// included. From A it finds D under B, but from B it no longer sees C, which lies behind.
TEST_F(SmallTree, WalkFromInnerObjectContinuesPastItsSubtree) {
    std::string order;
    for (const rp_object* o = c; o; o = rp::next_preorder(o))
        order += o->name;
    EXPECT_EQ(order, "CBD");
    EXPECT_EQ(rp::find_object_from(a, "d"), d);
    EXPECT_EQ(rp::find_object_from(b, "C"), nullptr);
    EXPECT_EQ(rp::find_object_from(t->root, "r"), t->root);
}

// The rise counts the parent links climbed before stepping down to the next object. From the root
// to A nothing is climbed. From C the walk goes up to A and then to R before it takes B, which
// makes 2. The new depth is thus the old one plus 1 minus the rise.
TEST_F(SmallTree, StepReportsHowFarTheWalkRose) {
    EXPECT_EQ(rp::step_preorder(t->root).rise, 0);
    EXPECT_EQ(rp::step_preorder(c).next, b);
    EXPECT_EQ(rp::step_preorder(c).rise, 2);
    EXPECT_EQ(rp::step_preorder(d).next, nullptr);
}

TEST(Records, LookupsIgnoreLetterCaseOnly) {
    rp_template* t = template_with_root("Engine_1", "Root");
    rp::add_attribute(t, t->root, "Speed", rp::attr_type::real);
    // A template without a root, so that the search by root name below has to step over a null
    // root.
    rp::append_template("Other");
    EXPECT_EQ(rp::find_template("eNGINE_1"), t);
    // A different character in place of the underscore, or a mere prefix as in the next check, is
    // no match: the whole name has to agree apart from letter case.
    EXPECT_EQ(rp::find_template("Engine-1"), nullptr);
    EXPECT_EQ(rp::find_template("Engine_"), nullptr);
    EXPECT_EQ(rp::find_template_by_root("ROOT"), t);
    EXPECT_EQ(rp::find_template_by_root("Other"), nullptr) << "templates without root skipped";
    EXPECT_NE(rp::find_attribute(t->root, "speed"), nullptr);
    EXPECT_EQ(rp::find_access("Engine_1"), nullptr);
}

// The access tree has the template's shape but the other letter case in its names, so that equal
// pointers after binding can only come from replaced strings.
TEST(Records, BindingGivesAccessObjectsTheTemplateStrings) {
    rp_template* t = template_with_root("T", "R");
    rp_object* ta = rp::make_child_object(t, t->root, "A", rp::append_position);
    rp_object* tc = rp::make_child_object(t, ta, "C", rp::append_position);
    rp_object* tb = rp::make_child_object(t, t->root, "B", rp::append_position);
    rp::add_attribute(t, tb, "len", rp::attr_type::real);

    rp_access* x = rp::append_access("X");
    x->root = rp::make_root_object(x, "r");
    rp_object* xa = rp::make_child_object(x, x->root, "a", rp::append_position);
    rp_object* xc = rp::make_child_object(x, xa, "c", rp::append_position);
    rp_object* xb = rp::make_child_object(x, x->root, "b", rp::append_position);
    rp::add_attribute(x, xb, "LEN", rp::attr_type::real);
    // A copy of the number, taken before binding changes the counter behind the pointer.
    const std::int32_t before = *x->counter;

    rp::bind_tree(x);
    EXPECT_EQ(x->templ, t);
    EXPECT_EQ(xa->name, ta->name);
    EXPECT_EQ(xc->name, tc->name);
    EXPECT_EQ(xb->name, tb->name);
    EXPECT_EQ(xb->attributes->name, tb->attributes->name);
    // Four object names of one letter and a zero free 2 bytes each, and "LEN" with its zero frees
    // 4, so the counter falls by 12.
    EXPECT_EQ(*x->counter, before - 4 * 2 - 4);
    EXPECT_STREQ(xb->attributes->name, "len") << "the template's spelling";
}

// A header without a root has no name to look a template up by, and "Q" is the root of no
// template. Both keep a null templ, and the stray root keeps its own name.
TEST(Records, BindingLeavesRootlessAndUnmatchedHeadersUnbound) {
    template_with_root("T", "R");
    rp_access* rootless = rp::append_access("none");
    rp::bind_tree(rootless);
    EXPECT_EQ(rootless->templ, nullptr);

    rp_access* stray = rp::append_access("stray");
    stray->root = rp::make_root_object(stray, "Q");
    rp::bind_tree(stray);
    EXPECT_EQ(stray->templ, nullptr);
    EXPECT_STREQ(stray->root->name, "Q");
}

TEST(Records, CounterWrapsInsteadOfOverflowing) {
    rp_template* t = template_with_root("T", "R");
    *t->counter = 2147483647;
    // The charge names no counter: it goes to the current one, here the template's. One more than
    // the largest 32-bit value wraps to the smallest, which is written as -2147483647 - 1 because
    // 2147483648 does not fit an int.
    rp::memory::charge(1);
    EXPECT_EQ(*t->counter, -2147483647 - 1);
    rp::memory::make_current(nullptr);
    rp::memory::charge(5); // no counter current: nothing to charge
    EXPECT_EQ(*t->counter, -2147483647 - 1);
}

TEST(Records, NamesStopAtTheirFirstZeroByte) {
    using namespace std::string_view_literals;
    // The sv literal carries all five bytes, the zero among them, where a plain character pointer
    // would already end at the zero. Just "ab" and its closing zero are charged: 36 + 3.
    rp_template* t = rp::append_template("ab\0cd"sv);
    EXPECT_STREQ(t->name, "ab");
    EXPECT_EQ(*t->counter, 36 + 3);
}

} // namespace
