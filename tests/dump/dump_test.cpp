// SPDX-License-Identifier: Apache-2.0
// rp_dump: definition blocks, object trees, values, memory totals and the dump file itself.
#include "core/binding.h"
#include "core/constructors.h"
#include "core/heap.h"
#include "core/lookup.h"
#include "core/memory.h"
#include "core/records.h"
#include "core/state.h"
#include "core/test_hooks.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using rp::attr_type;

// The name is a bare pointer, so its text must outlive the shape. The shapes here use string
// literals.
struct attribute_shape {
    const char* name;
    attr_type type;
};

// One object of a tree, listed in preorder; `parent` indexes an earlier entry (-1: root).
struct object_shape {
    std::string name;
    int parent;
    std::vector<attribute_shape> attributes;
};

// Builds the tree of the definition `owner` and returns its root.
rp_object* build_tree(rp::memory::owner owner, const std::vector<object_shape>& shape) {
    // objects[i] is the object built from shape[i], so a parent index can be looked up directly.
    // This is why a parent must be listed before its children: C in shape_t has parent 1, which is
    // A, already built by then.
    std::vector<rp_object*> objects;
    for (const object_shape& o : shape) {
        rp_object* object = o.parent < 0 ? rp::make_root_object(owner, o.name)
                                         : rp::make_child_object(owner, objects[o.parent], o.name,
                                                                 rp::append_position);
        for (const attribute_shape& a : o.attributes)
            rp::add_attribute(owner, object, a.name, a.type);
        objects.push_back(object);
    }
    // Needs at least one entry, so callers skip an empty shape.
    return objects.front();
}

// Makes the template's counter current before building, so that the tree's memory is charged to
// it, and leaves it current on return. An empty shape gives a template without a tree.
rp_template* make_template(const char* name, const std::vector<object_shape>& shape) {
    rp_template* t = rp::append_template(name);
    rp::memory::make_current(t->counter);
    if (!shape.empty())
        t->root = build_tree(t, shape);
    return t;
}

// The same steps for an access or an instance, with binding last, once the tree hangs from its
// header. The tests create the matching template first. The header's counter stays current on
// return, which set_buffer relies on.
template <class Header> Header* bound(Header* header, const std::vector<object_shape>& shape) {
    rp::memory::make_current(header->counter);
    if (!shape.empty())
        header->root = build_tree(header, shape);
    rp::bind_tree(header);
    return header;
}

// Gives an attribute of the instance whose counter is current a value buffer, as a store does.
void set_buffer(rp_attribute* attribute, const void* bytes, std::size_t size, double count) {
    // The memory is charged to whichever counter is current, and the old pointer is overwritten,
    // so the attribute should not have a buffer yet. The value then holds the count, not a number
    // of bytes.
    attribute->data = rp::heap::obtain_charged(size);
    std::memcpy(attribute->data, bytes, size);
    attribute->value = count;
}

// Three 32-bit ints give a buffer of 12 bytes and a count of 3. Calls with a braced list must name
// Element, since it cannot be deduced from one.
template <class Element> void set_elements(rp_attribute* attribute, std::vector<Element> elements) {
    set_buffer(attribute, elements.data(), elements.size() * sizeof(Element),
               static_cast<double>(elements.size()));
}

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
rp_attribute* attribute_of(rp_object* root, const char* object, const char* attribute) {
    rp_attribute* found = rp::find_attribute(rp::find_object_from(root, object), attribute);
    EXPECT_NE(found, nullptr) << object << "." << attribute;
    return found;
}

// Every call writes to the same path, so a later dump in a test meets the file of the earlier one.
// The status starts at -1, so a call that never sets it fails.
std::string dump_text(int with_templates, int with_accesses, int with_instances) {
    const std::string path = rp_test::scratch_path("dump.txt");
    int status = -1;
    rp_dump(path.c_str(), with_templates, with_accesses, with_instances, &status);
    EXPECT_EQ(status, 0);
    return rp_test::read_text(path);
}

// Normalised so that a fixture checked out with CR LF still matches.
std::string fixture(const char* name) {
    return rp_test::normalise_line_ends(rp_test::read_file(rp_test::data_path(name)));
}

// T is R(A(C), B); Bare has no root; View sees R and A of T, named in other letter case;
// I is an instance of T.
const std::vector<object_shape> shape_t = {
    {"R", -1, {{"count", attr_type::integer}, {"weights", attr_type::realarray}}},
    {"A", 0, {{"label", attr_type::string}}},
    {"C", 1, {{"n", attr_type::integer}, {"mode", attr_type::enumeration}}},
    {"B", 0, {{"an_attribute_name_of_more_than_forty_chars", attr_type::real}}},
};

void build_shapes() {
    make_template("T", shape_t);
    make_template("Bare", {});
    bound(rp::append_access("View"), {{"r", -1, {{"WEIGHTS", attr_type::realarray}}},
                                      {"a", 0, {{"Label", attr_type::string}}}});
    bound(rp::append_instance("I"), shape_t);
    rp::memory::make_current(nullptr);
}

TEST(Dump, TreesOfTemplatesAndAccessesMatchTheExpectedFile) {
    build_shapes();
    EXPECT_EQ(dump_text(1, 1, 0), fixture("dump/shapes.expected"));
}

TEST(Dump, DumpingChangesNothing) {
    build_shapes();
    // build_shapes leaves no counter current. Choosing one here exposes a dump that clears or
    // switches it, which would go unnoticed if it were null from the start.
    std::int32_t* const current = rp::state.templates->counter;
    rp::memory::make_current(current);
    const std::int32_t before[] = {*rp::state.templates->counter, *rp::state.accesses->counter,
                                   *rp::state.instances->counter};
    // An equal count afterwards shows that the dump gave back every counted block it obtained.
    const long long blocks = rp::test_hooks::live_blocks();
    dump_text(1, 1, 1);
    EXPECT_EQ(rp::state.current_counter, current);
    EXPECT_EQ(*rp::state.templates->counter, before[0]);
    EXPECT_EQ(*rp::state.accesses->counter, before[1]);
    EXPECT_EQ(*rp::state.instances->counter, before[2]);
    EXPECT_EQ(rp::test_hooks::live_blocks(), blocks);
}

TEST(Dump, TotalCountsOnlyTheSelectedKinds) {
    build_shapes();
    std::int32_t templates = 0;
    // Summed over the list because build_shapes makes two templates, T and Bare, but only one
    // access and one instance.
    for (const rp_template* t = rp::state.templates; t; t = t->next)
        templates += *t->counter;
    const std::int32_t access = *rp::state.accesses->counter;
    const std::int32_t instance = *rp::state.instances->counter;
    // Bit 1 selects templates, 2 accesses and 4 instances, so 0 to 7 covers every combination.
    // Selection 5, for example, expects the counters of T, Bare and I, without View.
    for (int selection = 0; selection < 8; ++selection) {
        const bool t = selection & 1, a = selection & 2, i = selection & 4;
        const std::string text = dump_text(t ? -1 : 0, a ? 2 : 0, i ? 99 : 0); // any non-zero
        const std::int32_t total = (t ? templates : 0) + (a ? access : 0) + (i ? instance : 0);
        const std::string last = "\nTotal repository memory = " + std::to_string(total) + "\n";
        SCOPED_TRACE("selection " + std::to_string(selection));
        // Must hold before the next line, where the unsigned subtraction would wrap round on a
        // shorter text.
        ASSERT_GE(text.size(), last.size());
        EXPECT_EQ(text.substr(text.size() - last.size()), last);
        EXPECT_EQ(text.find("\nTemplate T\n") != std::string::npos, t);
        EXPECT_EQ(text.find("\nAccess View\n") != std::string::npos, a);
        EXPECT_EQ(text.find("\nInstance I\n") != std::string::npos, i);
        // The order of the kinds can be compared only when all three are present, since a failed
        // find returns npos.
        if (t && a && i) {
            EXPECT_LT(text.find("EndTemplate"), text.find("\nAccess View\n"));
            EXPECT_LT(text.find("EndAccess"), text.find("\nInstance I\n"));
        }
    }
}

TEST(Dump, NothingSelectedWritesOnlyTheTotal) {
    EXPECT_EQ(dump_text(1, 1, 1), "\nTotal repository memory = 0\n") << "empty repository";
    build_shapes();
    EXPECT_EQ(dump_text(0, 0, 0), "\nTotal repository memory = 0\n");
}

TEST(Dump, SecondDumpToTheSamePathReplacesTheFirst) {
    build_shapes();
    const std::string first = dump_text(1, 1, 1);
    EXPECT_EQ(dump_text(1, 1, 1), first) << "the total starts again from 0";
    // This dump is much shorter than the one before, so any text left over from the old file would
    // show.
    EXPECT_EQ(dump_text(0, 0, 0), "\nTotal repository memory = 0\n");
}

// V: a root with every kind of value, and a chain of objects reaching depths 11 to 14, where
// the padding before values runs out.
std::vector<object_shape> shape_v() {
    std::vector<object_shape> shape = {
        {"Values",
         -1,
         {{"count", attr_type::integer},
          {"unset_count", attr_type::integer},
          {"truncated", attr_type::integer},
          {"mode", attr_type::enumeration},
          {"unset_mode", attr_type::enumeration},
          {"ratio", attr_type::real},
          {"unset_ratio", attr_type::real},
          {"not_a_number", attr_type::real},
          {"huge", attr_type::real},
          {"text", attr_type::string},
          {"no_text", attr_type::string},
          {"ints", attr_type::intarray},
          {"no_ints", attr_type::intarray},
          {"reals", attr_type::realarray},
          {"count_without_data", attr_type::realarray},
          {"an_intarray_whose_name_is_longer_than_forty", attr_type::intarray}}},
    };
    // Level1 hangs from Values at index 0 and each later level from the one before. The index of
    // an entry therefore equals its depth, and shape[11] below is Level11.
    for (int depth = 1; depth <= 14; ++depth)
        shape.push_back({"Level" + std::to_string(depth), depth - 1, {}});
    shape[11].attributes = {{"reals_at_k", attr_type::realarray}};
    shape[13].attributes = {{"int_at_k", attr_type::integer}};
    shape[14].attributes = {{"int_beyond_k", attr_type::integer},
                            {"enum_below_k", attr_type::enumeration}};
    return shape;
}

TEST(Dump, InstanceValuesMatchTheExpectedFile) {
    make_template("V", shape_v());
    // Binding leaves the counter of Data current, so the buffers set below are charged to it.
    // Attributes that are not assigned, such as unset_count, stay as they were built and show how
    // an unset value is dumped.
    rp_object* root = bound(rp::append_instance("Data"), shape_v())->root;
    attribute_of(root, "Values", "count")->value = -42;
    // The value is a double whatever the attribute's type, so an integer attribute can be given a
    // fraction.
    attribute_of(root, "Values", "truncated")->value = -7.9;
    attribute_of(root, "Values", "mode")->value = 3;
    attribute_of(root, "Values", "ratio")->value = -1.5e-7;
    attribute_of(root, "Values", "not_a_number")->value = std::numeric_limits<double>::quiet_NaN();
    attribute_of(root, "Values", "huge")->value = 1.0e300;
    // Five bytes are copied, a, b, NUL, d and the terminator, but the count is 4. The NUL in the
    // middle belongs to the text and must not end it.
    set_buffer(attribute_of(root, "Values", "text"), "ab\0d", 5, 4);
    set_elements<std::int32_t>(attribute_of(root, "Values", "ints"), {7, rp::missing_int, -3});
    set_elements<double>(attribute_of(root, "Values", "reals"), {2.5, rp::missing_real, -1e-300});
    // A count of 2 with no buffer set.
    attribute_of(root, "Values", "count_without_data")->value = 2;
    set_elements<std::int32_t>(
        attribute_of(root, "Values", "an_intarray_whose_name_is_longer_than_forty"), {1, 2});
    set_elements<double>(attribute_of(root, "Level11", "reals_at_k"), {1.5, 2.5});
    attribute_of(root, "Level13", "int_at_k")->value = 13;
    attribute_of(root, "Level14", "int_beyond_k")->value = 14;
    attribute_of(root, "Level14", "enum_below_k")->value = 1;

    // A counter driven below zero must show its sign, in its line and in the total.
    rp_instance* negative = rp::append_instance("Negative");
    *negative->counter = -100;
    rp::memory::make_current(nullptr);

    EXPECT_EQ(dump_text(0, 0, 1), fixture("dump/values.expected"));
}

// A file of some hundred megabytes, read in one piece: line ends are normalised only where
// the platform wrote CR LF.
std::string read_large_text(const std::string& path) {
    // Opened in binary so that the bytes read agree with file_size. Text mode could translate line
    // ends and deliver fewer.
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text.find('\r') == std::string::npos ? text : rp_test::normalise_line_ends(text);
}

// Output grows with the square of the depth, so the deep tree is checked by size and ends.
TEST(Dump, DeepTreeIsWrittenWithoutRecursion) {
    constexpr int depth = 10000;
    rp_template* t = rp::append_template("Deep");
    rp::memory::make_current(t->counter);
    t->root = rp::make_root_object(t, "L");
    rp_object* at = t->root;
    // Each new object becomes the parent of the next, giving a single chain. With the root there
    // are 10000 objects, at depths 0 to 9999.
    for (int level = 1; level < depth; ++level)
        at = rp::make_child_object(t, at, "L", rp::append_position);
    const std::string path = rp_test::scratch_path("deep.txt");
    int status = -1;
    rp_dump(path.c_str(), 1, 0, 0, &status);
    ASSERT_EQ(status, 0);
    const std::string text = read_large_text(path);
    // Removed before the checks, so that a failing one does not leave the huge file behind.
    std::filesystem::remove(path);
    // Object line at depth d: d + 1 spaces + "Object L\n"; its closing line: d + 1 + 10.
    const long long d = depth;
    // The spaces of the object lines add up to d(d + 1) / 2, and those of the closing lines to the
    // same. The words add 9 and 10 characters per object. For d = 2 the lines take 10 + 11 + 11 +
    // 12 = 44 bytes, and the formula gives 6 + 38; for 10000 it gives 100,200,000.
    const long long tree = d * (d + 1) + d * (9 + 10);
    const std::string head = "\nTemplate Deep\n";
    // Deep is the only template dumped, so its own counter is also the total.
    const std::string tail =
        "\nMemory used for Template \"Deep\" = " + std::to_string(*t->counter) +
        "\n\nTotal repository memory = " + std::to_string(*t->counter) + "\n";
    ASSERT_EQ(
        static_cast<long long>(text.size()),
        static_cast<long long>(head.size() + tree + std::strlen("EndTemplate\n") + tail.size()));
    // The innermost object is at depth 9999 and so has 10000 spaces before it. Its closing line
    // has the same, and its parent's has one fewer.
    const std::string deepest = std::string(depth, ' ') + "Object L\n" + std::string(depth, ' ') +
                                "EndObject\n" + std::string(depth - 1, ' ') + "EndObject\n";
    // Covers depths 0 to d - 2, whose indents are 1 to d - 1 spaces. For d = 2 that is the root's
    // line alone, 1 + 9 = 10 bytes.
    const long long above_deepest = (d - 1) * d / 2 + 9 * (d - 1); // object lines above it
    EXPECT_EQ(text.compare(head.size() + above_deepest, deepest.size(), deepest), 0);
    // The last 11 bytes of the tree are the root's closing line: one space, "EndObject" and the
    // line end. The size check above keeps this offset inside the text.
    EXPECT_EQ(text.substr(head.size() + tree - 11), " EndObject\nEndTemplate\n" + tail);
}

TEST(Dump, UncreatableFileGivesMessage31AndStatus1) {
    int status = -1;
    rp_dump("", 1, 1, 1, &status);
    EXPECT_EQ(status, 1) << "no message file is open yet: the message is dropped";

    const std::string messages = rp_test::scratch_path("messages.txt");
    rp_initialize(messages.c_str(), &status);
    ASSERT_EQ(status, 0);
    build_shapes();
    rp_dump("", 1, 1, 1, &status);
    EXPECT_EQ(status, 1);
    const char* const unreachable = "no-such-directory/dump.txt";
    // The path is relative to the working directory, so a folder of this name there would make the
    // dump succeed and the test meaningless.
    ASSERT_FALSE(std::filesystem::exists("no-such-directory"));
    rp_dump(unreachable, 1, 1, 1, &status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(rp_test::file_exists(unreachable));
    rp_close();
    // Only the two failures after rp_initialize can appear here, one for the empty path and one
    // for the missing directory. The file is read after rp_close.
    EXPECT_EQ(rp_test::read_text(messages), fixture("dump/cannot_open.expected"));
}

} // namespace
