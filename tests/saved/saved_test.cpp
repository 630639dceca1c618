// SPDX-License-Identifier: Apache-2.0
// rp_save and rp_restore: instances come back with every object, attribute, value bit and
// memory charge they had; every fault of a file is refused whole, with its message, leaving
// nothing made and nothing charged.
#include "core/consistency.h"
#include "core/records.h"
#include "core/state.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace {

using rp_test::read_file;
using rp_test::scratch_path;

// The message file's text: what a test has not looked at yet.
class message_log {
  public:
    // Flushes the library's stream first, since text still in its buffer would be missing from the
    // file, then reads the whole file again and returns what lies past seen_. A second call with
    // nothing written in between returns an empty string. The file may only grow between calls,
    // because substr throws once seen_ exceeds its length.
    std::string fresh() {
        if (rp::state.message_file)
            std::fflush(rp::state.message_file);
        const std::string text = rp_test::read_text(scratch_path("messages.txt"));
        const std::string added = text.substr(seen_);
        seen_ = text.size();
        return added;
    }

  private:
    // How much of the text has been handed out. A new log starts at 0, so a test calls fresh()
    // once to drop the messages of its own setup before it compares any.
    std::size_t seen_ = 0;
};

// Comes first in each test. It names the message file that message_log reads and sets the two
// variables through which folders are found: RP_SAVED_DEFS for the fixtures and RP_SCRATCH for
// what a test writes. Reading plant.def brings in the template Plant and the instance Filed.
void start() {
    // No test expects -1, so a call that leaves its status unset shows up as a failure.
    int status = -1;
    rp_initialize(scratch_path("messages.txt").c_str(), &status);
    ASSERT_EQ(status, 0);
    rp_test::set_env("RP_SAVED_DEFS", rp_test::data_path("saved/files").c_str());
    rp_test::set_env("RP_SCRATCH", rp_test::scratch_dir().c_str());
    rp_read("RP_SAVED_DEFS", "plant.def", &status);
    ASSERT_EQ(status, 0);
}

// Each call overwrites the same scratch file and returns its bytes, so two states of the
// repository are compared as two strings.
std::string dump_all() {
    const std::string path = scratch_path("repository.dump");
    int status = -1;
    rp_dump(path.c_str(), 1, 1, 1, &status);
    EXPECT_EQ(status, 0);
    return read_file(path);
}

template <class Value> std::string hex(Value value) {
    // A 64-bit value takes at most 16 hexadecimal digits and the final 0, so 24 characters are
    // enough.
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// hex() does not pad, so the dot keeps bytes apart: 0x01 0x23 gives "1.23." while 0x12 0x03 gives
// "12.3.".
std::string bytes_of(const void* data, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        text += hex(static_cast<const unsigned char*>(data)[i]) + ".";
    return text;
}

// Everything the instances' records hold, in list order and preorder, every value as its
// bits and every buffer as its bytes, the terminating 0 of a String included.
std::string records_of_instances() {
    std::string text;
    for (const rp_instance* i = rp::state.instances; i; i = i->next) {
        text += "instance " + std::string(i->name) + " of " +
                (i->templ ? std::string(i->templ->name) : "-") + " memory " +
                std::to_string(*i->counter) + "\n";
        // The depth serves only as indentation, but it makes a child and a sibling of the same
        // name give different text.
        int depth = 0;
        for (const rp_object* o = i->root; o;) {
            text += std::string(static_cast<std::size_t>(depth), ' ') + o->name + "\n";
            for (const rp_attribute* a = o->attributes; a; a = a->next) {
                // The bits are printed rather than the number, because -0 equals 0 when compared
                // and a NaN's payload is lost in ordinary number text.
                text += "  " + std::string(a->name) + " " + std::to_string(a->type) + " " +
                        hex(std::bit_cast<std::uint64_t>(a->value));
                const long long count = static_cast<long long>(a->value);
                // For the types with a buffer the value is the count of elements. The String
                // "pump" has a count of 4 and gives 5 bytes with its final 0, an integer array of
                // 4 gives 16 bytes, and a real array of 11 gives 88. A scalar has no buffer and
                // gives 0.
                const std::size_t bytes = a->type == RP_TYPE_STRING      ? count + 1
                                          : a->type == RP_TYPE_INTARRAY  ? 4 * count
                                          : a->type == RP_TYPE_REALARRAY ? 8 * count
                                                                         : 0;
                // A missing buffer prints nothing, while an empty String with a buffer prints "
                // data 0.", so the two states stay distinct.
                if (a->data)
                    text += " data " + bytes_of(a->data, bytes);
                text += "\n";
            }
            // Children come before siblings, which makes the walk preorder without recursion, so
            // deep nesting costs no stack.
            if (o->first_child) {
                o = o->first_child;
                ++depth;
                continue;
            }
            // From a leaf, climbs until an object has a next sibling. A root without a sibling
            // leads to its null parent, which ends both this loop and the walk.
            while (o && !o->next_sibling) {
                o = o->parent;
                --depth;
            }
            o = o ? o->next_sibling : nullptr;
        }
    }
    return text;
}

// Comparing with an empty list makes a failure print the problems themselves, not merely that
// there are some.
void expect_sound() {
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
}

// Makes an instance of the template that start() read. The root returned is the parent to give to
// allocate().
rp_object* new_plant(const char* name) {
    rp_object* root = nullptr;
    int status = -1;
    rp_new(name, "Plant", &root, &status);
    EXPECT_EQ(status, 0) << name;
    return root;
}

// The parent is passed by value and its local copy is what rp_allocate gets the address of, so the
// caller's pointer keeps its value whatever the call does with it.
rp_object* allocate(const char* instance, const char* kind, rp_object* parent) {
    rp_object* object = nullptr;
    int status = -1;
    rp_allocate(instance, kind, &parent, &object, &status);
    EXPECT_EQ(status, 0) << instance << " " << kind;
    return object;
}

// The values of one putdata, in the access's order.
struct values {
    // Scalars and array elements share one list, and the counts tell how many elements belong to
    // each array. With ints {5, 2, 10, 11} and int_counts {2}, 5 and 2 are scalars and 10 and 11
    // fill the array.
    std::vector<int> ints, int_counts;
    std::vector<double> reals;
    std::vector<int> real_counts;
    std::string chars;
    std::vector<int> char_counts;
};

// Every length is taken from its vector, so the number of values passed cannot differ from the
// number held. What the counts claim may still differ from what is supplied, and some cases rely
// on that.
void put(const char* instance, const char* access, const values& v) {
    int status = -1;
    rp_putdata(instance, access, static_cast<int>(v.ints.size()), v.ints.data(),
               static_cast<int>(v.int_counts.size()), v.int_counts.data(),
               static_cast<int>(v.reals.size()), v.reals.data(),
               static_cast<int>(v.real_counts.size()), v.real_counts.data(),
               static_cast<int>(v.chars.size()), v.chars.data(),
               static_cast<int>(v.char_counts.size()), v.char_counts.data(), &status);
    EXPECT_EQ(status, 0) << instance;
}

// Gives a double its exact bits, which is how the cases get NaNs with a chosen payload.
double bits(std::uint64_t pattern) {
    return std::bit_cast<double>(pattern);
}

// Includes the byte 0, so the result has to be handled by its length and not as a C string.
std::string every_byte() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

// A template of `depth` objects nested one in another, and an instance of all of them.
void read_deep_definitions(int depth) {
    const auto level = [](int at) { return "L" + std::to_string(at); };
    // The template and the instance get the same nested lines, so the instance has an object at
    // every level the template allows.
    const std::string text =
        "Template Deep\n" + rp_test::nested_object_lines(depth, level, "Integer at\n") +
        "EndTemplate\nInstance Deep1\n" +
        rp_test::nested_object_lines(depth, level, "Integer at\n") + "EndInstance\n";
    rp_test::write_file(scratch_path("deep.def"), text);
    int status = -1;
    rp_read("RP_SCRATCH", "deep.def", &status);
    ASSERT_EQ(status, 0);
}

// The instances of the table of cases, each made as its case says.
struct round_trip_case {
    const char* instance;
    // Run once by the round-trip test, after start(). It leaves the instance in the repository,
    // where the test finds it by walking the list.
    std::function<void()> make;
};

// The order of the table matters, because the dump and the records follow the list of instances.
// Filed comes first since start() has already read it. The empty name comes last: it cannot be
// saved alone, so the test makes it anew after restoring the others, and it must land in the same
// place.
const std::vector<round_trip_case>& round_trip_cases() {
    static const std::vector<round_trip_case> cases = {
        {"Filed", [] {}}, // read from plant.def: its objects hold some of their attributes
        {"Orphan",
         [] {
             // Its root names no template, so it holds no object at all.
             rp_test::write_file(scratch_path("orphan.def"),
                                 "Instance Orphan\n  Object Nowhere\n  EndObject\nEndInstance\n");
             // The unknown root is reported with status 2, the one step in this table that expects
             // something other than 0.
             int status = -1;
             rp_read("RP_SCRATCH", "orphan.def", &status);
             EXPECT_EQ(status, 2);
         }},
        {"Unset",
         [] {
             // One object of each kind and no putdata at all, so the attributes are saved in the
             // state that creation gave them.
             rp_object* root = new_plant("Unset");
             allocate("Unset", "Part", allocate("Unset", "Unit", root));
             allocate("Unset", "Spare", root);
         }},
        {"Set",
         [] {
             new_plant("Set");
             // The extremes of a double, normal and subnormal, are where a conversion to text and
             // back most easily loses a bit.
             const double max = std::numeric_limits<double>::max();
             const double least = std::numeric_limits<double>::denorm_min();
             // The first two integers and the first real are scalars. The 4 integers left fill the
             // integer array, and the 11 reals from -0.0 to RP_MISSING_REAL fill the real array,
             // which matches the counts {4} and {11}.
             put("Set", "All",
                 {{7, -3, 1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0},
                  {4},
                  {0.1, -0.0, max, -max, std::numeric_limits<double>::min(), least, -least,
                   std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), bits(0x7ff0000000000001),
                   bits(0xfff8000000000123), RP_MISSING_REAL},
                  {11},
                  "pump",
                  {4}});
         }},
        {"Bytes",
         [] {
             rp_object* root = new_plant("Bytes");
             allocate("Bytes", "Unit", root);
             allocate("Bytes", "Unit", root);
             // Both arrays get a count of 0. The String gets 257 bytes for a count of 256, so it
             // holds each byte value once, the 0 included, and the final "x" is one more than it
             // takes.
             put("Bytes", "All", {{}, {0}, {}, {0}, every_byte() + "x", {256}});
             // An empty String, then one of 3 whose last 2 bytes were never supplied.
             put("Bytes", "Units", {{1, 2}, {}, {0.5, 1.5}, {}, "\"", {0, 3}});
         }},
        {"Partly",
         [] {
             new_plant("Partly");
             // The counts ask for more than is supplied: after the scalars 5 and 6 only 10 and 11
             // remain for 5 integers, and after 2.5 only two values remain for 4 reals. The String
             // gets neither count nor bytes. The restored records must show the same state, filled
             // or not.
             put("Partly", "All", {{5, 6, 10, 11}, {5}, {2.5, 3.5, 4.5}, {4}, "", {}});
         }},
        {"Large",
         [] {
             new_plant("Large");
             values v;
             v.ints = {1, 2};
             v.int_counts = {1000000};
             v.reals = {0.25, 3};
             v.real_counts = {1000000};
             // The integers run from -300000000 to 491892081, so the product and the difference
             // stay within an int. The exponents run from -1000 to 999 and the fractions are at
             // most 1/3, so the reals cover nearly the whole range without overflowing or becoming
             // subnormal.
             for (int i = 0; i < 1000000; ++i) {
                 v.ints.push_back((i % 100000) * 7919 - 300000000);
                 v.reals.push_back(std::ldexp(1.0 / (i + 3), i % 2000 - 1000));
             }
             put("Large", "All", v);
         }},
        {"Wide",
         [] {
             rp_object* root = new_plant("Wide");
             // Makes 2000 units, every tenth with a part, so the objects differ in shape and there
             // are 200 parts in all.
             for (int i = 0; i < 2000; ++i) {
                 rp_object* unit = allocate("Wide", "Unit", root);
                 if (i % 10 == 0)
                     allocate("Wide", "Part", unit);
             }
             allocate("Wide", "Spare", root);
             // As the access walks: each unit's n, r and s, then its part's v.
             values v;
             // The pushes must follow the order of the walk, since the values carry no names. Unit
             // 10 adds the integer 10, the real 10/3 and the text "unit10" with a count of 6, then
             // its part adds the count 2 and the reals -10 and 10. Pushing a part's reals before
             // its unit's would shift every later value.
             for (int i = 0; i < 2000; ++i) {
                 v.ints.push_back(i);
                 v.reals.push_back(i / 3.0);
                 v.chars += "unit" + std::to_string(i);
                 v.char_counts.push_back(static_cast<int>(4 + std::to_string(i).size()));
                 if (i % 10 == 0) {
                     v.real_counts.push_back(2);
                     v.reals.push_back(-i);
                     v.reals.push_back(i);
                 }
             }
             put("Wide", "Units", v);
         }},
        {"Deep1", [] { read_deep_definitions(150); }},
        {" odd \"name\" \\ \x01\x7f\xff",
         [] {
             // A leading space, quotes, a backslash, a control byte, 0x7f and 0xff all have to
             // survive in a name that the saved file writes on one line. The same literal is
             // needed below, as putdata finds the instance by name.
             new_plant(" odd \"name\" \\ \x01\x7f\xff");
             put(" odd \"name\" \\ \x01\x7f\xff", "All", {{1}, {}, {}, {}, "", {}});
         }},
        {"", [] { new_plant(""); }},
    };
    return cases;
}

// Deletes the head until the list is empty. The ASSERT also ends the loop: if a delete failed, the
// same head would be tried forever.
void delete_every_instance() {
    while (rp::state.instances) {
        int status = -1;
        rp_delete(rp::state.instances->name, &status);
        ASSERT_EQ(status, 0);
    }
}

// Takes a name inside the scratch directory, which rp_restore finds through RP_SCRATCH, while
// save() passes the full path. Both mean the same file, provided start() has set the variable.
int restore(const std::string& file) {
    int status = -1;
    rp_restore("RP_SCRATCH", file.c_str(), &status);
    return status;
}

// A null or empty instance name saves all instances into one file.
int save(const std::string& file, const char* instance) {
    int status = -1;
    rp_save(scratch_path(file).c_str(), instance, &status);
    return status;
}

TEST(SavedRoundTrip, EveryCaseComesBackBitForBitWithTheSameDump) {
    start();
    for (const round_trip_case& c : round_trip_cases())
        c.make();
    // Both snapshots are taken before the first save. The dump is what a user sees, while the
    // records also tell apart values that might print alike.
    const std::string dump = dump_all();
    const std::string records = records_of_instances();
    ASSERT_EQ(rp::state.instances->name, std::string("Filed"));
    expect_sound();

    // Each instance alone, by name, then all of them in one file.
    std::vector<std::string> files;
    // The files are collected in list order, and restoring them in that order later rebuilds the
    // same list.
    for (const rp_instance* i = rp::state.instances; i; i = i->next) {
        if (!*i->name)
            continue; // an empty name asks for every instance
        // The files are numbered because an instance name may hold characters that a file name
        // cannot. The size is read before the new entry is added, so the first is one0.saved.
        files.push_back("one" + std::to_string(files.size()) + ".saved");
        ASSERT_EQ(save(files.back(), i->name), 0) << i->name;
    }
    ASSERT_EQ(save("all.saved", nullptr), 0);
    ASSERT_EQ(save("all_again.saved", ""), 0);
    EXPECT_EQ(read_file(scratch_path("all.saved")), read_file(scratch_path("all_again.saved")));
    EXPECT_EQ(dump_all(), dump) << "saving changes nothing";

    // The repository has to be empty here, as restoring a name that still exists is refused.
    delete_every_instance();
    ASSERT_EQ(restore("all.saved"), 0);
    EXPECT_EQ(dump_all(), dump);
    EXPECT_EQ(records_of_instances(), records);
    expect_sound();

    // Saved again, the restored instances give the same file.
    ASSERT_EQ(save("resaved.saved", nullptr), 0);
    EXPECT_EQ(read_file(scratch_path("resaved.saved")), read_file(scratch_path("all.saved")));

    delete_every_instance();
    // Restores one instance per call into a repository that grows, whereas all.saved brought them
    // all in one call. Both ways must end in the same records.
    for (const std::string& file : files)
        ASSERT_EQ(restore(file), 0) << file;
    new_plant(""); // it was made fresh
    EXPECT_EQ(dump_all(), dump);
    EXPECT_EQ(records_of_instances(), records);
    expect_sound();
    // The files of 10^6 elements take some 300 MB: kept only when they show a failure.
    std::error_code kept; // the open message file stays on Windows, and with it its folder
    // This overload reports an error through its argument instead of throwing, so a folder that
    // cannot be removed does not fail the test.
    if (!HasFailure())
        std::filesystem::remove_all(rp_test::scratch_dir(), kept);
}

} // namespace

namespace {

// A small instance with a value of every type, saved; the repository then holds it no more.
std::string small_saved_file() {
    rp_object* root = new_plant("Small");
    rp_object* unit = allocate("Small", "Unit", root);
    allocate("Small", "Part", unit);
    allocate("Small", "Spare", root);
    // Gives the Plant count 5, mode 2, level 0.5, ids 10 and 11, two more reals and the text "ab".
    // The fault cases search for these values in the saved text, so changing one here means
    // changing the fixture and the cases too.
    put("Small", "All", {{5, 2, 10, 11}, {2}, {0.5, 1.5, 2.5}, {2}, "ab", {2}});
    put("Small", "Units", {{4}, {}, {0.25, 8, 9}, {2}, "xyz", {3}});
    EXPECT_EQ(save("small.saved", "Small"), 0);
    int status = -1;
    // Without this delete, each later restore of the text would be refused because Small exists,
    // and no other fault would be reached.
    rp_delete("Small", &status);
    EXPECT_EQ(status, 0);
    return read_file(scratch_path("small.saved"));
}

// Changes the first occurrence only, so the pattern must be long enough to hit the intended line
// first. A pattern that is not found fails the test, so a case cannot quietly run on unchanged
// text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// What small_saved_file() saves, as docs/saved.md describes the format.
std::string small_text() {
    // The fixture is the fixed reference: comparing with it shows a change of the format that a
    // save and restore by the same build would not.
    return read_file(rp_test::data_path("saved/files/small.saved"));
}

TEST(SavedFormat, ASmallInstanceIsSavedAsDocumented) {
    start();
    EXPECT_EQ(small_saved_file(), small_text());
}

struct fault_case {
    const char* why;
    std::string text;
    // In these tests 2 stands for a malformed file, 3 for one that does not fit the templates
    // read, and 4 for a name already in use.
    int status;
    std::string message; // the message written, whole, with the scratch directory as DIR
};

// Builds the message in the order it is written: heading with code, place, one or two lines of
// detail, closing line. The place always names case.saved, the file that expect_refused() writes,
// so the result fits no other file.
std::string restore_message(int code, int line, const std::string& first,
                            const std::string& second = {}) {
    std::string text = " %%% Error while restoring instances.                      (rp_restore." +
                       std::to_string(code) + ")\n";
    if (line > 0)
        text += "     Line " + std::to_string(line) + " of file \"DIR" + rp_test::path_separator() +
                "case.saved\".\n";
    return text + first + second + "     No instance will be restored.\n\n";
}

// Code 112 goes with status 2 throughout these tests, and only the wording and the line differ.
std::string malformed(int line, const std::string& what) {
    return restore_message(112, line, "     " + what + ".\n");
}

// Code 114 is about an object and 115 about an attribute. The path names each kind from the root
// down, as in "Plant/Unit/Wheel".
std::string not_fitting(int code, int line, const std::string& path) {
    return restore_message(
        code, line, "     Instance \"Small\" does not fit its template:\n",
        code == 114 ? "     the template has no place for object \"" + path + "\".\n"
                    : "     the template has no attribute \"" + path + "\" of that type.\n");
}

// The scratch directory is replaced wherever it occurs, so the expected messages need not know
// where a test runs. The search starts again from the beginning after each replacement and ends
// when none is left.
std::string without_directory(std::string text) {
    const std::string directory = rp_test::scratch_dir();
    for (std::size_t at; (at = text.find(directory)) != std::string::npos;)
        text.replace(at, directory.size(), "DIR");
    return text;
}

// Restores `text` from case.saved: the status, and the repository as it was before.
void expect_refused(const fault_case& c, message_log& log, const std::string& dump) {
    // The log must already be read to its end and the dump taken from the present repository.
    // Otherwise older messages or an earlier change would be blamed on this case.
    rp_test::write_file(scratch_path("case.saved"), c.text);
    EXPECT_EQ(restore("case.saved"), c.status) << c.why;
    EXPECT_EQ(without_directory(log.fresh()), c.message) << c.why;
    EXPECT_EQ(dump_all(), dump) << c.why << ": nothing made, nothing charged";
    expect_sound();
}

TEST(SavedFaults, EachFaultIsRefusedWithItsMessageAndLeavesNothing) {
    start();
    const std::string text = small_saved_file();
    // The cases are edits of this exact text and count its lines, so going on with a different
    // text would only give misleading failures.
    ASSERT_EQ(text, small_text());
    message_log log;
    log.fresh();
    const std::string dump = dump_all();
    const std::string tail = "End 1 instances 4 objects 11 attributes\n";
    // Lines are counted in the edited text. The original has 18: header, instance, Plant on 3 with
    // attributes on 4 to 9, Unit on 10 with 11 to 13, Part on 14, Spare on 16, and the counts on
    // 18. Putting a Spare line before Unit moves Unit to 11, and there the wrong order is noticed.
    // An object's attributes and children stand one space deeper than the object, so four spaces
    // before Spare make it a child of Part.
    const std::vector<fault_case> cases = {
        {"a template not read", replaced(text, "Small Plant", "Small Pump"), 3,
         restore_message(113, 2,
                         "     Instance \"Small\" is of template \"Pump\", which has not been "
                         "read.\n")},
        {"an object kind the template lacks", replaced(text, "Object Part", "Object Wheel"), 3,
         not_fitting(114, 14, "Plant/Unit/Wheel")},
        {"a kind under another parent", replaced(text, "  Object Spare", "    Object Spare"), 3,
         not_fitting(114, 16, "Plant/Unit/Part/Spare")},
        {"another root", replaced(text, " Object Plant", " Object Unit"), 3,
         not_fitting(114, 3, "Unit")},
        {"kinds out of the template's order",
         replaced(replaced(text, "  Object Spare\n   Integer k 99999999\n", ""), "  Object Unit\n",
                  "  Object Spare\n  Object Unit\n"),
         3, not_fitting(114, 11, "Plant/Unit")},
        {"an attribute of another type", replaced(text, "Integer n 4", "Real n 4"), 3,
         not_fitting(115, 11, "Plant/Unit/n")},
        {"an attribute the template lacks", replaced(text, "Integer n 4", "Integer q 4"), 3,
         not_fitting(115, 11, "Plant/Unit/q")},
        {"an attribute twice", replaced(text, "   Real r 0.25\n", "   Integer n 4\n"), 2,
         malformed(12, "The object holds this attribute twice")},
        {"a malformed integer", replaced(text, "count 5", "count 5.5"), 2,
         malformed(4, "Malformed number")},
        {"an integer out of range", replaced(text, "count 5", "count 2147483648"), 2,
         malformed(4, "Malformed number")},
        {"a malformed real", replaced(text, "level 0.5", "level 0.5x"), 2,
         malformed(6, "Malformed number")},
        {"a real with a plus sign", replaced(text, "level 0.5", "level +0.5"), 2,
         malformed(6, "Malformed number")},
        {"a NaN without its bits", replaced(text, "level 0.5", "level nan"), 2,
         malformed(6, "Malformed number")},
        {"the bits of no NaN", replaced(text, "level 0.5", "level nan:7ff0000000000000"), 2,
         malformed(6, "Malformed number")},
        {"an element too few", replaced(text, "ids 2 10 11", "ids 3 10 11"), 2,
         malformed(8, "The values do not match their count")},
        {"an element too many", replaced(text, "ids 2 10 11", "ids 1 10 11"), 2,
         malformed(8, "The values do not match their count")},
        {"a negative count", replaced(text, "ids 2 10 11", "ids -2 10 11"), 2,
         malformed(8, "Malformed number")},
        {"a count no line could hold", replaced(text, "ids 2 10 11", "ids 2000000000 1"), 2,
         malformed(8, "The values do not match their count")},
        {"a String longer than its count", replaced(text, "2 \"ab\"", "1 \"ab\""), 2,
         malformed(7, "The values do not match their count")},
        {"a String shorter than its count", replaced(text, "2 \"ab\"", "3 \"ab\""), 2,
         malformed(7, "The values do not match their count")},
        {"an unknown escape", replaced(text, "\"ab\"", "\"a\\q\""), 2,
         malformed(7, "Malformed quoted text")},
        {"a byte that must be escaped", replaced(text, "\"ab\"", "\"a\tb\""), 2,
         malformed(7, "Malformed quoted text")},
        {"an unclosed quote in a name", replaced(text, "Object Unit", "Object \"Unit"), 2,
         malformed(10, "The line is not one of a saved file")},
        {"an unclosed quote", replaced(text, "\"ab\"", "\"ab"), 2,
         malformed(7, "Malformed quoted text")},
        {"two spaces", replaced(text, "count 5", "count  5"), 2, malformed(4, "Malformed number")},
        {"a trailing space", replaced(text, "count 5", "count 5 "), 2,
         malformed(4, "The values do not match their count")},
        {"an attribute indented as its object's sibling",
         replaced(text, "   Integer n", "  Integer n"), 2,
         malformed(11, "The line does not stand where it belongs")},
        {"an object two levels down", replaced(text, "   Object Part", "    Object Part"), 2,
         malformed(14, "The line does not stand where it belongs")},
        {"a second root", replaced(text, "  Object Spare", " Object Plant"), 2,
         malformed(16, "The line does not stand where it belongs")},
        {"an unknown line", replaced(text, "  Enum mode 2", "  Bool mode 2"), 2,
         malformed(5, "The line is not one of a saved file")},
        {"counts that do not match", replaced(text, "4 objects", "5 objects"), 2,
         malformed(18, "The counts of the last line do not match the file")},
        {"text after the last line", text + "\n", 2, malformed(19, "Text follows the last line")},
        {"another version", replaced(text, "saved 1", "saved 2"), 2,
         malformed(1, "The file is of a saved format this library does not read")},
        {"a definition file", read_file(rp_test::data_path("saved/files/plant.def")), 2,
         malformed(1, "This is not a saved file")},
        {"an empty file", "", 2, malformed(1, "This is not a saved file")},
        {"a template named without objects",
         replaced(text,
                  text.substr(text.find(" Object Plant"),
                              text.find("End ") - text.find(" Object Plant")),
                  ""),
         2, malformed(3, "The instance above names a template but holds no object")},
    };
    // All cases run against one repository. This works because a refused file leaves nothing
    // behind, and the dump compared after each case would show it otherwise.
    for (const fault_case& c : cases)
        expect_refused(c, log, dump);
}

// A file cut anywhere, at the end of a line or inside one, is refused at the line where it
// ends, and nothing of it is made.
TEST(SavedFaults, AFileCutAtAnyByteIsRefused) {
    start();
    const std::string text = small_saved_file();
    message_log log;
    log.fresh();
    const std::string dump = dump_all();
    // Starts at 1 because an empty file has a message of its own, and stops one byte short of the
    // whole text. The last cut removes only the final line end, so the last line counts as
    // complete only with it.
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
        const std::string kept = text.substr(0, cut);
        const int lines = static_cast<int>(std::count(kept.begin(), kept.end(), '\n'));
        const bool at_line_end = kept.back() == '\n';
        const std::string message = malformed(lines + 1, "The file ends before its last line");
        expect_refused({"cut", kept, 2, message}, log, dump);
        // Stops at the first bad cut, as the cuts after it would most likely repeat the same
        // failure many times.
        if (HasFailure()) {
            ADD_FAILURE() << "cut after " << cut << " bytes" << (at_line_end ? ", a line end" : "");
            break;
        }
    }
}

TEST(SavedFaults, AnInstanceThatExistsIsRefusedAndTheFileLeavesNothing) {
    start();
    const std::string text = small_saved_file();
    message_log log;
    // A bare Plant is enough, since the clash is about the name and not the contents.
    new_plant("Small");
    log.fresh();
    const std::string dump = dump_all();
    // The first instance of the file would be new: it goes too.
    const std::string two = replaced(text, "Instance Small", "Instance Fresh\nInstance Small");
    const std::string exists = restore_message(116, 3, "     Instance \"Small\" already exists.\n");
    expect_refused(
        {"exists", text, 4, restore_message(116, 2, "     Instance \"Small\" already exists.\n")},
        log, dump);
    expect_refused(
        {"exists after another", replaced(two, "End 1 instances", "End 2 instances"), 4, exists},
        log, dump);
    // Names are compared without regard to letter case, but the message repeats the spelling of
    // the file.
    expect_refused({"in other letter case", replaced(text, "Instance Small", "Instance SMALL"), 4,
                    restore_message(116, 2, "     Instance \"SMALL\" already exists.\n")},
                   log, dump);
    // One file that holds one name twice.
    int status = -1;
    // With Small gone from the repository, the clash in the next case can only come from within
    // the file itself.
    rp_delete("Small", &status);
    const std::string twice = replaced(
        replaced(text, "End 1 instances 4 objects 11", "End 2 instances 8 objects 22"), "End ",
        text.substr(text.find("Instance Small"), text.find("End ") - text.find("Instance Small")) +
            "End ");
    // The earlier dump still shows Small, so this case needs a new one to compare with.
    const std::string empty = dump_all();
    expect_refused({"twice in one file", twice, 4,
                    restore_message(116, 18, "     Instance \"Small\" already exists.\n")},
                   log, empty);
}

TEST(SavedFaults, AFileThatCannotBeReadGivesStatus1) {
    start();
    message_log log;
    log.fresh();
    const std::string dump = dump_all();
    // The empty name leads to the scratch directory itself, which can no more be read as a file
    // than one that is missing. Neither message gives a line number, because no line was read.
    for (const char* file : {"none.saved", ""}) {
        EXPECT_EQ(restore(file), 1) << file;
        const std::string path = rp_test::scratch_dir() + rp_test::path_separator() + file;
        EXPECT_EQ(log.fresh(),
                  " %%% Error while restoring instances.                      (rp_restore.111)\n"
                  "     Cannot read saved file \"" +
                      path +
                      "\".\n"
                      "     No instance will be restored.\n\n");
    }
    EXPECT_EQ(dump_all(), dump);
}

TEST(SavedFaults, SaveRefusesAnUnknownInstanceAndAFileItCannotWrite) {
    start();
    message_log log;
    log.fresh();
    // An unknown name is refused before any file appears under the requested path, which the next
    // check confirms.
    EXPECT_EQ(save("nobody.saved", "Nobody"), 2);
    EXPECT_FALSE(rp_test::file_exists(scratch_path("nobody.saved")));
    EXPECT_EQ(log.fresh(),
              " %%% Error while saving instances.                         (rp_save.102)\n"
              "     Instance \"Nobody\" does not exist.\n"
              "     Nothing was saved.\n\n");
    const std::string nowhere = scratch_path("no/such/folder.saved");
    // Three ways to fail: a folder that does not exist, an empty path, and a path that is a
    // directory. rp_save is called directly because save() would put the scratch directory in
    // front.
    for (const std::string& path : {nowhere, std::string(), rp_test::scratch_dir()}) {
        int status = -1;
        rp_save(path.c_str(), nullptr, &status);
        EXPECT_EQ(status, 1) << path;
        EXPECT_EQ(log.fresh(),
                  " %%% Error while saving instances.                         (rp_save.101)\n"
                  "     Cannot write saved file \"" +
                      path +
                      "\" in full.\n"
                      "     Nothing was saved; a file of that name is kept as it was.\n\n");
    }
    // Nothing is left beside the folder that could not be replaced.
    for (const auto& entry : std::filesystem::directory_iterator(rp_test::scratch_dir()))
        EXPECT_EQ(entry.path().string().find(".saving"), std::string::npos) << entry.path();
}

} // namespace
