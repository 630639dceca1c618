// SPDX-License-Identifier: Apache-2.0
// rp_initialize and rp_close: once per process, and release that leaves nothing behind.
#include "core/binding.h"
#include "core/consistency.h"
#include "core/constructors.h"
#include "core/heap.h"
#include "core/memory.h"
#include "core/release.h"
#include "core/state.h"
#include "core/test_hooks.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

namespace {

// Template T: R(A(C), B) with attributes, and an instance I of it, bound.
void build_repository() {
    rp_template* t = rp::append_template("T");
    t->root = rp::make_root_object(t, "R");
    rp::add_attribute(t, t->root, "n", rp::attr_type::integer);
    rp_object* a = rp::make_child_object(t, t->root, "A", rp::append_position);
    rp::add_attribute(t, a, "s", rp::attr_type::string);
    rp::make_child_object(t, a, "C", rp::append_position);
    // The instance below gets no B, so binding also runs on an instance that lacks one of its
    // template's objects.
    rp::make_child_object(t, t->root, "B", rp::append_position);

    rp_instance* i = rp::append_instance("I");
    i->root = rp::make_root_object(i, "R");
    rp::add_attribute(i, i->root, "n", rp::attr_type::integer);
    rp_object* ia = rp::make_child_object(i, i->root, "A", rp::append_position);
    rp_attribute* s = rp::add_attribute(i, ia, "s", rp::attr_type::string);
    s->value = 3;
    // A String owns length + 1 bytes: 3 characters and the terminating null make 4. `value` holds
    // the length without the null.
    s->data = rp::heap::obtain_charged(4);
    rp::make_child_object(i, ia, "C", rp::append_position);
    rp::bind_tree(i);
}

// `status` starts at -1, so reading 0 afterwards shows that rp_initialize wrote it. The live block
// count must be above 0 before the close, or the 0 after it would prove nothing.
TEST(Lifecycle, CloseReleasesEverything) {
    int status = -1;
    rp_initialize(rp_test::scratch_path("m.txt").c_str(), &status);
    ASSERT_EQ(status, 0);
    build_repository();
    EXPECT_GT(rp::test_hooks::live_blocks(), 0);
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
    // A block count of 0 does not reveal pointers left to released records, so the list heads and
    // the current counter are checked separately.
    EXPECT_EQ(rp::state.templates, nullptr);
    EXPECT_EQ(rp::state.instances, nullptr);
    EXPECT_EQ(rp::state.current_counter, nullptr);
}

// Breaks two things in a sound repository, the memory counter and the tag of object A, and expects
// one problem for each, the tag first. Both are put back before rp_close, so that release works on
// sound records.
TEST(Consistency, SoundRepositoryHasNoProblemsAndBrokenRecordsAreNamed) {
    build_repository();
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    rp_instance* i = rp::state.instances;
    *i->counter += 1;
    i->root->first_child->tag = 0;
    const std::vector<std::string> problems = rp::consistency_problems();
    // Stops the test on a wrong size, since the next lines index both elements.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "I: object without the tag");
    // rfind with position 0 matches only at the start, so this compares the prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(problems[1].rfind("I: memory counter", 0), 0u);
    i->root->first_child->tag = rp::object_tag;
    *i->counter -= 1;
    rp_close();
}

// The list goes from I, J, K to I, K and then to K alone, covering removal from the middle and at
// the head.
TEST(Lifecycle, ReleasingOneInstanceRelinksTheList) {
    build_repository();
    rp_instance* first = rp::state.instances;
    rp::memory::make_current(nullptr);
    for (const char* name : {"J", "K"}) {
        rp_instance* extra = rp::append_instance(name);
        extra->root = rp::make_root_object(extra, "R");
        rp::bind_tree(extra);
    }
    rp::release_instance(first->next); // J, from the middle
    EXPECT_STREQ(first->next->name, "K");
    rp::release_instance(rp::state.instances); // the head
    // `first` was the released head and must not be read any more; the list is reached through
    // rp::state again.
    EXPECT_STREQ(rp::state.instances->name, "K");
    EXPECT_EQ(rp::state.instances->next, nullptr);
}

// Needs a process in which rp_initialize has not run yet: as the last step shows, even a close
// does not let a later call open a file.
TEST(Lifecycle, SecondInitialiseKeepsTheFirstMessageFile) {
    const std::string first = rp_test::scratch_path("first.txt");
    const std::string second = rp_test::scratch_path("second.txt");
    int status = -1;
    rp_initialize(first.c_str(), &status);
    EXPECT_EQ(status, 0);
    rp_initialize(second.c_str(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(rp_test::file_exists(first));
    EXPECT_FALSE(rp_test::file_exists(second));
    rp_close();
    rp_close(); // nothing left to close
    const std::string third = rp_test::scratch_path("third.txt");
    rp_initialize(third.c_str(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(rp_test::file_exists(third)) << "the cycle runs once per process";
}

TEST(Lifecycle, MessageFileThatCannotBeOpenedGivesStatus1) {
    int status = -1;
    rp_initialize(rp_test::scratch_path("no/such/dir/m.txt").c_str(), &status);
    EXPECT_EQ(status, 1);
    // The failed open still counts as the one initialisation, so a later call does not try again.
    EXPECT_TRUE(rp::state.initialised);
    EXPECT_EQ(rp::state.message_file, nullptr);
}

TEST(Lifecycle, EmptyMessageFileNameGivesStatus1) {
    int status = -1;
    rp_initialize("", &status);
    EXPECT_EQ(status, 1);
    rp_initialize("later.txt", &status);
    EXPECT_EQ(status, 0) << "already initialised";
}

TEST(Lifecycle, RecordsBuiltBeforeInitialiseAreKeptAndReleasedByClose) {
    build_repository();
    rp_instance* before = rp::state.instances;
    int status = -1;
    rp_initialize(rp_test::scratch_path("m.txt").c_str(), &status);
    // Initialising must leave the list head as it is; resetting it would lose the records built
    // earlier.
    EXPECT_EQ(rp::state.instances, before);
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
}

TEST(Lifecycle, CloseWithoutInitialiseStillReleases) {
    build_repository();
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0);
    EXPECT_FALSE(rp::state.initialised);
}

} // namespace
