// SPDX-License-Identifier: Apache-2.0
// The instance tests' fixture: the library started with template T: R(A(D), B, C) read from
// fixture.def, and the message file read back piece by piece.
#include "fixture.h"

#include "core/consistency.h"
#include "core/lookup.h"
#include "core/state.h"
#include "core/test_hooks.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <cstdio>

namespace rp_instances_test {

namespace {

// rp_read takes the name of an environment variable, not a path. SetUp gives this one its value,
// so read() depends on SetUp having run.
constexpr const char* directory_variable = "RP_INSTANCES_TEST_DIR";

std::string message_path() {
    return rp_test::scratch_path("messages.txt");
}

// How much of the message file has been handed out, in characters. It belongs to the process, not
// to the fixture object, so it outlasts a single test.
std::size_t messages_seen = 0;

} // namespace

// The library is started before the template is read. A failed ASSERT here makes GoogleTest skip
// the test body, so tests can count on T being loaded.
void InstanceTest::SetUp() {
    int status = -1;
    rp_initialize(message_path().c_str(), &status);
    ASSERT_EQ(status, 0);
    rp_test::set_env(directory_variable, rp_test::data_path("instances").c_str());
    ASSERT_EQ(read("fixture.def"), 0);
    // Besides checking for silence, this sets the read mark to the end of the file as it stands
    // before the test body.
    ASSERT_EQ(new_messages(), "");
}

void InstanceTest::TearDown() {
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    EXPECT_EQ(rp::test_hooks::index_declines(), 0) << "an index declined where it knew";
}

// Returns the status unchecked, because some tests read a file that must be refused.
int InstanceTest::read(const char* file_name) {
    int status = -1;
    rp_read(directory_variable, file_name, &status);
    return status;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
// the handle may be null.
rp_object* InstanceTest::make_instance(const char* name) {
    rp_object* root = nullptr;
    int status = -1;
    rp_new(name, "T", &root, &status);
    EXPECT_EQ(status, 0) << name;
    EXPECT_NE(root, nullptr) << name;
    return root;
}

// The parent is passed by value, so the library gets the address of this copy and the caller's
// variable stays as it was.
rp_object* InstanceTest::allocate(const char* instance, const char* kind, rp_object* parent) {
    rp_object* object = nullptr;
    int status = -1;
    rp_allocate(instance, kind, &parent, &object, &status);
    EXPECT_EQ(status, 0) << instance << " " << kind;
    EXPECT_NE(object, nullptr) << instance << " " << kind;
    return object;
}

std::string InstanceTest::new_messages() {
    // The library writes through a buffered stream while the text is read back by path, so
    // unflushed messages would be missed.
    if (rp::state.message_file)
        std::fflush(rp::state.message_file);
    const std::string text = rp_test::read_text(message_path());
    // substr throws when the start lies past the end. With a mark of 300 and a text of 120 this
    // yields an empty string instead.
    const std::string fresh = text.substr(std::min(messages_seen, text.size()));
    messages_seen = text.size();
    return fresh;
}

std::string message(std::string_view heading, std::string_view routine, int code,
                    std::string_view details) {
    std::string text(heading);
    // Pads the heading to 59 characters, and would cut a longer one. A heading of 39 gets 20
    // spaces before its tag.
    text.resize(59, ' ');
    text.append("(").append(routine).append(".").append(std::to_string(code)).append(")\n");
    return text.append(details).append("\n");
}

// Gives -1 for an unknown instance, which no sum of sizes can equal.
int memory_of(const char* instance) {
    const rp_instance* found = rp::find_instance(instance);
    return found ? *found->counter : -1;
}

// Direct children only; deeper objects are not listed.
std::vector<rp_object*> children(const rp_object* parent) {
    std::vector<rp_object*> list;
    for (rp_object* child = parent->first_child; child; child = child->next_sibling)
        list.push_back(child);
    return list;
}

// Walks the object's and the model's lists in step. It returns void because ASSERT needs that, and
// it stops at the first missing attribute.
void expect_unset_attributes(const rp_object* object, const rp_object* model,
                             const std::vector<expected_attribute>& expected) {
    const rp_attribute* attribute = object->attributes;
    const rp_attribute* counterpart = model->attributes;
    for (const expected_attribute& want : expected) {
        SCOPED_TRACE(want.name);
        ASSERT_NE(attribute, nullptr);
        ASSERT_NE(counterpart, nullptr);
        EXPECT_EQ(attribute->name, counterpart->name); // the template's string itself
        EXPECT_EQ(attribute->name, want.name);
        EXPECT_EQ(attribute->type, want.type);
        // The unset value depends on the type code: 1.0e35 for 3, zero from 4 upwards, and
        // 99999999 for 1 and 2.
        const double unset = want.type == 3 ? 1.0e35 : want.type >= 4 ? 0.0 : 99999999.0;
        EXPECT_EQ(attribute->value, unset);
        EXPECT_EQ(attribute->data, nullptr);
        attribute = attribute->next;
        counterpart = counterpart->next;
    }
    // The object must end where the expected list ends, so an empty list demands an object without
    // attributes.
    EXPECT_EQ(attribute, nullptr);
}

// Gives null when T is not loaded.
const rp_object* template_object(const char* name) {
    const rp_template* templ = rp::find_template("T");
    return templ ? rp::find_object_from(templ->root, name) : nullptr;
}

} // namespace rp_instances_test
