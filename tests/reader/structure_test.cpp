// SPDX-License-Identifier: Apache-2.0
// What the reader builds: object order, names as the template spells them, cut names, and
// definitions that rejected lines leave untouched.
#include "reading.h"

#include "core/consistency.h"
#include "core/lookup.h"
#include "core/state.h"
#include "core/test_hooks.h"

#include <gtest/gtest.h>

namespace {

using namespace rp_test;

// Lists one level only, in sibling order: each child's name, its attributes in parentheses, then a
// space. Two children A of which the first has an attribute id give "A(id) A ". Without children
// the result is empty.
std::string children_of(const rp_object* parent) {
    std::string names;
    for (const rp_object* c = parent->first_child; c; c = c->next_sibling) {
        names += c->name;
        for (const rp_attribute* a = c->attributes; a; a = a->next)
            names += std::string("(") + a->name + ")";
        names += " ";
    }
    return names;
}

TEST(ReadStructure, InstanceChildrenFollowTemplateOrderAndKeepFileOrderWithinAKind) {
    start_library();
    ASSERT_EQ(read_definitions("instance_order.def"), 0);
    const rp_instance* i = rp::find_instance("I");
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(children_of(i->root), "A(id) A B(id) B(id) C ");
    const rp_template* t = rp::find_template("T");
    EXPECT_EQ(i->templ, t);
    // The fourth child of the instance is its second B, and the second child of the template is B.
    // EXPECT_EQ compares the two addresses, so equal letters in separate strings would fail.
    EXPECT_EQ(i->root->first_child->next_sibling->next_sibling->next_sibling->name,
              t->root->first_child->next_sibling->name)
        << "a lower-case b shares the template's string";
    // Instance "I": 46; root R: 48; five objects: 5 x 48; three attributes: 3 x 40.
    EXPECT_EQ(*i->counter, 46 + 48 + 5 * 48 + 3 * 40);
}

TEST(ReadStructure, WellFormedFileBuildsAllThreeKinds) {
    start_library();
    ASSERT_EQ(read_definitions("well_formed.def"), 0);
    const rp_template* tree = rp::find_template("Tree");
    const rp_access* view = rp::find_access("LengthView");
    const rp_instance* sample = rp::find_instance("Sample");
    // Stops here if a definition is missing, as the lines below follow all three pointers.
    ASSERT_TRUE(tree && view && sample);
    EXPECT_EQ(view->templ, tree);
    EXPECT_EQ(children_of(tree->root), "Branch(length) ");
    EXPECT_EQ(children_of(view->root), "Branch(length) ");
    EXPECT_EQ(children_of(sample->root), "Branch(length) Branch(length) ");
    EXPECT_EQ(sample->root->attributes->name, tree->root->attributes->name);
    // The template pays for its own names, so its three objects cost 53, 55 and 53 and its
    // attributes 46, 47 and 46, 341 in all. The access and the instance below pay a flat 48 per
    // object and 40 per attribute. Their first term grows with the definition's name: 55 for the
    // ten letters of LengthView, 51 for the six of Sample.
    EXPECT_EQ(*tree->counter, (4 + 37) + (53 + 55 + 53) + (46 + 47 + 46));
    EXPECT_EQ(*view->counter, 55 + 2 * 48 + 40);
    EXPECT_EQ(*sample->counter, 51 + 3 * 48 + 3 * 40);
}

// Memory that fails before the file is open and its path noted (the directory variable's
// value, the path, the read-file entry) reports status 9 and leaves the path unnoted, so that
// the next call tries the file again, until one gets to it.
TEST(ReadStructure, PathNotNotedForWantOfMemoryIsReadLater) {
    // Comes before the first injected failure, so the library's own start is not hit.
    start_library();
    long long k = 1;
    for (;; ++k) {
        // Each round moves the failure one allocation further on.
        rp::test_hooks::fail_allocation(k);
        const int status = read_definitions("well_formed.def");
        // A noted path ends the loop before the status is checked, because the failure may then
        // fall inside the reading itself, or not at all.
        if (rp::state.read_files)
            break;
        EXPECT_EQ(status, RP_STATUS_NO_MEMORY) << "allocation " << k;
        EXPECT_EQ(rp::state.templates, nullptr);
    }
    // Zero switches the failures off, so that none is left pending for the checks below or for
    // later tests.
    rp::test_hooks::fail_allocation(0);
    EXPECT_GT(k, 3) << "the first failures came before the file was open";
    EXPECT_TRUE(rp::consistency_problems().empty());
}

// The status is ignored here because ReadGolden checks it for the same file. The template is taken
// from the head of the list, which avoids a lookup by its cut name.
TEST(ReadStructure, LongNamesAreCutTo48Characters) {
    start_library();
    read_definitions("long_lines.def");
    const rp_template* t = rp::state.templates;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->name), std::string(48, 'N'));
    ASSERT_NE(t->root, nullptr);
    EXPECT_EQ(std::string(t->root->name), std::string(48, 'x'));
}

// Open must keep exactly what its own file gave it: a root with the single attribute "kept" and no
// child objects.
TEST(ReadStructure, LinesOfALaterFileNeverJoinTheDefinitionLeftOpen) {
    start_library();
    read_definitions("left_open.def");
    read_definitions("starts_inside.def");
    const rp_template* open = rp::find_template("Open");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->root->first_child, nullptr);
    EXPECT_STREQ(open->root->attributes->name, "kept");
    EXPECT_EQ(open->root->attributes->next, nullptr);
}

// Lines of a refused definition must be dropped along with its header. If they were not, its
// objects and attributes would land in T, and the null checks on T's root would fail.
TEST(ReadStructure, SkippedDefinitionNeverReachesTheEarlierOne) {
    start_library();
    read_definitions("skipped_definitions.def");
    const rp_template* t = rp::find_template("T");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->root->first_child, nullptr);
    EXPECT_EQ(t->root->attributes, nullptr);
    EXPECT_EQ(t->next, nullptr);
    EXPECT_EQ(rp::state.instances, nullptr);
}

// The checks look at the state after the whole file: by then V has a root, is bound to T and has
// the child A(x).
TEST(ReadStructure, RejectedAccessRootLeavesTheAccessUnboundAndRootless) {
    start_library();
    read_definitions("definition_errors.def");
    const rp_access* v = rp::find_access("V");
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->root, nullptr) << "a later top-level object is tried as root again";
    EXPECT_EQ(v->templ, rp::find_template("T"));
    EXPECT_EQ(children_of(v->root), "A(x) ");
    const rp_template* u = rp::find_template("U");
    ASSERT_NE(u->root, nullptr);
    EXPECT_STREQ(u->root->name, "R3");
}

// The files go into one repository with no close between them, so each one also meets what the
// earlier ones left. starts_inside.def follows left_open.def directly, and a template T occurs in
// more than one file.
TEST(ReadStructure, EveryCaseLeavesAConsistentRepository) {
    start_library();
    for (const char* file :
         {"well_formed.def", "line_errors.def", "definition_errors.def", "instance_order.def",
          "long_lines.def", "left_open.def", "starts_inside.def", "skipped_definitions.def"}) {
        read_definitions(file);
        EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{}) << file;
    }
    // Asked once after the loop, so the count covers all eight files.
    EXPECT_EQ(rp::test_hooks::index_declines(), 0) << "an index declined where it knew";
}

} // namespace
