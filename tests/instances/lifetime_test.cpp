// SPDX-License-Identifier: Apache-2.0
// rp_new, rp_find and rp_delete: letter case, refusals, list order and release.
#include "fixture.h"

#include "core/heap.h"
#include "core/lookup.h"
#include "core/state.h"
#include "core/test_hooks.h"
#include "support/files.h"
#include "support/fixture_dir.h"

namespace rp_instances_test {
namespace {

// The headings of the two refusals, without their tags; message() pads them and adds the tag.
constexpr std::string_view creating = " %%% Error while creating new instance.";
constexpr std::string_view deleting = " %%% Error while deleting instance.";

// A start value that is not null, so a test expecting null passes only if the call really wrote to
// the handle.
rp_object* const not_written = reinterpret_cast<rp_object*>(0x5a5a);

using Lifetime = InstanceTest;

TEST_F(Lifetime, NewInstanceHoldsTheRootWithTheTemplatesStrings) {
    rp_object* root = not_written;
    int status = -1;
    rp_new("Instance7", "t", &root, &status); // template name in another case
    ASSERT_EQ(status, 0);
    // The template's own root object, against which the new root's strings are compared by
    // address.
    const rp_object* r = template_object("R");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag, 22222);
    EXPECT_EQ(root->name, r->name);
    // rp_new makes the root alone. Children come only from later calls to rp_allocate, although
    // the template has them.
    EXPECT_EQ(root->first_child, nullptr);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->next_sibling, nullptr);
    expect_unset_attributes(root, r, {{"n", 1}, {"scale", 3}, {"title", 4}});
    // n + 45 for the header, 48 for the root, 40 for each of its attributes.
    EXPECT_EQ(memory_of("Instance7"), 9 + 93 + 40 * 3);
    // The new instance's counter becomes the current one; the comparison is by address, not by the
    // amount counted.
    EXPECT_EQ(rp::state.current_counter, rp::find_instance("Instance7")->counter);
    // The lower-case name given above has led to the same template record.
    EXPECT_EQ(rp::find_instance("Instance7")->templ, rp::find_template("T"));

    rp_object* found = not_written;
    status = -1;
    // Instance names ignore case too, so this finds "Instance7".
    rp_find("INSTANCE7", &found, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(found, root);
    EXPECT_EQ(new_messages(), "");
}

// A call to rp_new that must fail, with its status and its whole message.
struct refused_new {
    const char* instance;
    const char* templ;
    int status;
    std::string expected;
};

TEST_F(Lifetime, NewRefusesUnknownTemplatesAndNamesInUse) {
    make_instance("I1");
    const int memory = memory_of("I1");
    // The first row clashes with "I1" in spite of the other case, and its message repeats the
    // caller's spelling.
    const refused_new cases[] = {
        {"i1", "T", 2,
         message(creating, "rp_new", 37,
                 "     Instance \"i1\" already exists.\n"
                 "     No instance will be created.\n")},
        // The template is looked up first: an unknown one hides the name in use.
        {"I1", "X", 1,
         message(creating, "rp_new", 36,
                 "     No such template \"X\".\n"
                 "     No instance will be created.\n")},
        {"I2", "", 1,
         message(creating, "rp_new", 36,
                 "     No such template \"\".\n"
                 "     No instance will be created.\n")},
    };
    // Taken after I1 was made; a refused call must not select another counter.
    int* const current = rp::state.current_counter;
    for (const refused_new& c : cases) {
        SCOPED_TRACE(std::string(c.instance) + " of " + c.templ);
        rp_object* root = not_written;
        int status = -1;
        rp_new(c.instance, c.templ, &root, &status);
        EXPECT_EQ(status, c.status);
        // A refused rp_new clears the handle, whereas a refused rp_allocate leaves it as it was.
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(new_messages(), c.expected);
        EXPECT_EQ(rp::state.current_counter, current);
    }
    EXPECT_EQ(rp::find_instance("I2"), nullptr);
    // I1 is still the only entry in the list, so no half-made instance was linked in.
    EXPECT_EQ(rp::state.instances->next, nullptr);
    EXPECT_EQ(memory_of("I1"), memory);
}

TEST_F(Lifetime, NewRefusesATemplateWithoutRootObject) {
    EXPECT_EQ(read("rootless.def"), 2); // the root of Bare is refused: T has R already
    // Drops what the refused read wrote, so the last check sees only the message from rp_new.
    new_messages();
    // Makes sure that the name is known and only the root is missing. The refusal below then comes
    // from the missing root, though it reads like that of an unknown template.
    ASSERT_NE(rp::find_template("Bare"), nullptr);
    ASSERT_EQ(rp::find_template("Bare")->root, nullptr);
    rp_object* root = not_written;
    int status = -1;
    rp_new("I", "bare", &root, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(rp::state.instances, nullptr);
    EXPECT_EQ(new_messages(), message(creating, "rp_new", 36,
                                      "     No such template \"bare\".\n"
                                      "     No instance will be created.\n"));
}

// An unknown name is an answer and not an error: the status is 0, and only the null handle tells
// the caller.
TEST_F(Lifetime, FindUnknownGivesNullAndNoMessage) {
    make_instance("I1");
    rp_object* root = not_written;
    int status = -1;
    rp_find("I2", &root, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(new_messages(), "");
}

TEST_F(Lifetime, DeletingHeadAndTailKeepsTheMiddle) {
    make_instance("A");
    rp_object* const b = make_instance("B");
    make_instance("C");
    // Gives the middle instance a child of its own, so that more than a bare root is there while
    // its neighbours go.
    allocate("B", "A", b);
    // Takes the head first, by a name in the other case, and then the tail. Both the start of the
    // list and the link behind B have to be mended.
    for (const char* name : {"a", "C"}) {
        int status = -1;
        rp_delete(name, &status);
        EXPECT_EQ(status, 0) << name;
    }
    rp_object* root = not_written;
    int status = -1;
    rp_find("B", &root, &status);
    // The very handle from before, so B's root was neither moved nor rebuilt.
    EXPECT_EQ(root, b);
    ASSERT_NE(rp::state.instances, nullptr);
    EXPECT_STREQ(rp::state.instances->name, "B");
    EXPECT_EQ(rp::state.instances->next, nullptr);
    for (const char* gone : {"A", "C"}) {
        // The handle still holds B's root on the first pass, so null must come from the call.
        rp_find(gone, &root, &status);
        EXPECT_EQ(root, nullptr) << gone;
    }
    EXPECT_EQ(new_messages(), "");
}

TEST_F(Lifetime, DeletingTwiceReportsTheSecondTime) {
    make_instance("I1");
    int status = -1;
    rp_delete("I1", &status);
    EXPECT_EQ(status, 0);
    // The name must be gone from the lookup as well, or the second deletion would reach a released
    // instance.
    rp_delete("I1", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(new_messages(), message(deleting, "rp_delete", 46,
                                      "     Instance \"I1\" does not exist.\n"
                                      "     No instance will be deleted.\n"));
}

TEST_F(Lifetime, RecreatedInstanceIsANewTree) {
    // The indexes keep the tables they grew for the first instance of this shape; from then on
    // an instance made and deleted leaves the heap as it found it.
    int status = -1;
    // The innermost call runs first: the root, then an A under it, then a D under that A. I1 is
    // later grown to the same shape.
    allocate("I0", "D", allocate("I0", "A", make_instance("I0")));
    rp_delete("I0", &status);
    // Taken only after I0 is gone, so what the indexes keep is already counted and does not look
    // like a leak.
    const long long blocks = rp::test_hooks::live_blocks();
    rp_object* const first = make_instance("I1");
    allocate("I1", "D", allocate("I1", "A", first));
    rp_delete("I1", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(rp::test_hooks::live_blocks(), blocks); // header, counter, name, tree: all released
    EXPECT_EQ(rp::state.instances, nullptr);

    // The heap may hand out the old address again, so the two roots are not compared. That this is
    // a new tree is judged by what it holds.
    rp_object* const second = make_instance("i1");
    rp_object* found = nullptr;
    rp_find("I1", &found, &status);
    EXPECT_EQ(found, second);
    // The first tree had an A here, which must not come back.
    EXPECT_EQ(second->first_child, nullptr);
    // The list shows the new spelling, not the one from the deleted instance.
    EXPECT_STREQ(rp::state.instances->name, "i1");
    // 2 + 93 + 120 = 215, the cost of a root alone; nothing charged for the first tree's A and D
    // is carried over.
    EXPECT_EQ(memory_of("I1"), 2 + 93 + 40 * 3);
}

// A new instance joins the end of the list, also behind a gap left by a deletion, and the
// dump shows its memory as n + 93 + 40 per root attribute.
TEST_F(Lifetime, DumpShowsTheNewInstanceLast) {
    rp_object* const first = make_instance("First");
    allocate("First", "D", allocate("First", "A", first));
    // Made between First and Second so that its deletion leaves a gap inside the list and not at
    // an end.
    make_instance("Gone");
    make_instance("Second");
    int status = -1;
    rp_delete("Gone", &status);
    ASSERT_EQ(status, 0);
    // Must follow Second and not fill the place that Gone had.
    make_instance("Last");
    const std::string dump = rp_test::scratch_path("instances.dump");
    rp_dump(dump.c_str(), 0, 0, 1, &status);
    ASSERT_EQ(status, 0);
    // The whole dump is compared as text, so a change to its layout also needs a change to the
    // expected file.
    EXPECT_EQ(rp_test::read_text(dump),
              rp_test::read_text(rp_test::data_path("instances/new_instance_last.expected")));
    EXPECT_EQ(new_messages(), "");
}

} // namespace
} // namespace rp_instances_test
