// SPDX-License-Identifier: Apache-2.0
// Hostile calls: null and empty names, names of a megabyte, handles that are stale, of another
// instance, forged or made up, and counts at their edges. Every call returns its status, writes
// its message and leaves a sound repository that gives back every block when it closes.
#include "hostile.h"

#include "core/consistency.h"
#include "core/lookup.h"
#include "core/records.h"
#include "fortran/caller_heap.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rp_hardening {
namespace {

using codes = std::vector<int>;

// Every test in this fixture starts from the same state: messages go to a file, the definitions of
// calls.def are read, and instance "I" of template "T" exists. A test may add and delete other
// instances but must leave "I" in place, because root_ points into it.
class HostileCalls : public ::testing::Test {
  protected:
    // The message file comes first, so that anything reported while reading calls.def or making
    // "I" is captured too. If the fixture file can't be read, the fatal assertion skips the test
    // body, but TearDown still runs.
    void SetUp() override {
        start_with_messages();
        ASSERT_EQ(read_fixture("calls.def"), 0);
        root_ = make("I");
    }
    // Closing here rather than in the test bodies means that instances a test leaves behind, such
    // as "Other", must be given back too, and that the check runs even when a test stops at a
    // fatal assertion.
    void TearDown() override { expect_sound_and_close(); }

    // Uses EXPECT because ASSERT needs a function that returns void. When rp_new fails, the caller
    // gets whatever it left in root, which starts as null.
    static rp_object* make(const char* name) {
        rp_object* root = nullptr;
        int status = -1;
        rp_new(name, "T", &root, &status);
        EXPECT_EQ(status, 0) << name;
        return root;
    }

    // Root record of "I". The library owns it, so tests pass it on as a parent but never release
    // it.
    rp_object* root_ = nullptr;
};

// One row of a table of calls. The lambdas may capture locals of the test by reference, so a row
// can depend on what an earlier row stored or changed.
struct call_case {
    const char* what;
    std::function<int()> call;
    int status;
};

// Runs the rows strictly in order and carries on after a mismatch. Checking the repository after
// each row, not once at the end, names the call that damaged it.
void run(const std::vector<call_case>& cases) {
    for (const call_case& c : cases) {
        EXPECT_EQ(c.call(), c.status) << c.what;
        EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{}) << c.what;
    }
}

// The parent comes in by value, so the library sees the address of a local copy and the caller's
// handle can't change. As in the other wrappers, status starts at -1 so that a call which forgets
// to write it doesn't pass for a success. The new handle is dropped; it lives on in the instance.
int allocate(const char* instance, const char* kind, rp_object* parent) {
    rp_object* made = nullptr;
    int status = -1;
    rp_allocate(instance, kind, &parent, &made, &status);
    return status;
}

// Offers room for two objects and reports only the status; tests that care about the objects or
// their number call rp_query directly.
int query(const char* instance, const char* kind, rp_object* parent) {
    rp_object* objects[2] = {};
    int n_objects = -1, status = -1;
    rp_query(instance, kind, &parent, 2, objects, &n_objects, &status);
    return status;
}

// Stores or retrieves one integer.
template <class Transfer>
int move_one(Transfer transfer, const char* instance, const char* access) {
    // Not const, because the same template serves rp_getdata, which writes into it. The other five
    // count and buffer pairs are zero and null.
    int ints[] = {5};
    int status = -1;
    transfer(instance, access, 1, ints, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
             &status);
    return status;
}

int put_one(const char* instance, const char* access) {
    return move_one(rp_putdata, instance, access);
}

int get_one(const char* instance, const char* access) {
    return move_one(rp_getdata, instance, access);
}

// The six sizes are thrown away, so they need no starting value; only the status is of interest.
int size_of(const char* instance, const char* access) {
    int n[6];
    int status = -1;
    rp_getsize(instance, access, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &status);
    return status;
}

int read(const char* variable, const char* file) {
    int status = -1;
    rp_read(variable, file, &status);
    return status;
}

int dump(const char* path) {
    int status = -1;
    rp_dump(path, 1, 1, 1, &status);
    return status;
}

TEST_F(HostileCalls, NullNamesAreEmptyNames) {
    // Set by the first row and compared in the rp_find row, which returns -2 if a null name leads
    // to another root than the one just made.
    rp_object* unnamed = nullptr;
    int status = -1;
    // Row order matters. The unnamed instance made by the first row must live until the rp_delete
    // row: before it, a null instance name gets past the instance lookup, so rp_putdata with a
    // null access gives 2. After it, the same null instance name gives 1.
    run({
        {"rp_new, null instance name",
         [&] {
             rp_new(nullptr, "T", &unnamed, &status);
             return status;
         },
         0},
        {"rp_new, empty instance name, now taken",
         [&] {
             rp_object* root = nullptr;
             rp_new("", "T", &root, &status);
             return status;
         },
         2},
        {"rp_find, null name",
         [&] {
             rp_object* root = nullptr;
             rp_find(nullptr, &root, &status);
             return root == unnamed ? status : -2;
         },
         0},
        {"rp_new, null template name",
         [&] {
             rp_object* root = nullptr;
             rp_new("J", nullptr, &root, &status);
             return status;
         },
         1},
        {"rp_allocate, null instance", [&] { return allocate(nullptr, "A", root_); }, 2},
        {"rp_allocate, null kind", [&] { return allocate("I", nullptr, root_); }, 3},
        {"rp_query, null instance", [&] { return query(nullptr, "A", root_); }, 2},
        {"rp_query, null kind", [&] { return query("I", nullptr, root_); }, 3},
        {"rp_putdata, null instance", [] { return put_one(nullptr, "V"); }, 0},
        {"rp_putdata, null access", [] { return put_one("I", nullptr); }, 2},
        {"rp_getdata, null access", [] { return get_one("I", nullptr); }, 2},
        {"rp_getsize, null access", [] { return size_of("I", nullptr); }, 2},
        {"rp_delete, null name",
         [&] {
             rp_delete(nullptr, &status);
             return status;
         },
         0},
        {"rp_delete, empty name, now gone",
         [&] {
             rp_delete("", &status);
             return status;
         },
         1},
        {"rp_putdata, null instance, now gone", [] { return put_one(nullptr, "V"); }, 1},
        {"rp_getdata, null instance", [] { return get_one(nullptr, "V"); }, 1},
        {"rp_getsize, null instance", [] { return size_of(nullptr, "V"); }, 1},
        {"rp_read, null variable and file", [] { return read(nullptr, nullptr); }, 1},
        {"rp_read, empty file: the same empty path", [] { return read(nullptr, ""); }, 0},
        {"rp_dump, null path", [] { return dump(nullptr); }, 1},
        {"rp_dump, empty path", [] { return dump(""); }, 1},
    });
    // Each of the sixteen rows with a nonzero status writes exactly one message, in row order; the
    // successful rows write none.
    EXPECT_EQ(new_message_codes(),
              (codes{37, 36, 52, 53, 62, 63, 72, 82, 92, 46, 71, 81, 91, 2, 31, 31}))
        << "the null instance of allocate and query is the unnamed one; the handle is I's";
}

// The trailing integers are the character lengths a Fortran compiler passes behind the visible
// arguments. With length 0 the pointer may be null, since there is no character to read.
TEST_F(HostileCalls, FortranCharacterArgumentsWithoutCharacters) {
    std::int64_t status = -1;
    rp_object* root = nullptr;
    RPNEW(nullptr, "T", &root, &status, 0, 1);
    EXPECT_EQ(status, 0) << "an instance with the empty name";
    RPNEW("", "T", &root, &status, 0, 1);
    EXPECT_EQ(status, 2);
    rp_object* found = nullptr;
    RPFIND(nullptr, &found, &status, 0);
    EXPECT_NE(found, nullptr);
    rp_object* made = nullptr;
    // Instance and parent are both valid here, so the missing kind is what gets refused, hence 3.
    RPALLO("", nullptr, &found, &made, &status, 0, 0);
    EXPECT_EQ(status, 3);
    std::int64_t capacity = 0, n_objects = -1;
    // Capacity 0 with a null array is accepted only because nothing matches; with one A present
    // the same capacity gives status 6, as CountsAtTheirEdges shows.
    RPQERY(nullptr, "A", &found, &capacity, nullptr, &n_objects, &status, 0, 1);
    EXPECT_EQ(status, 0) << "no A yet, so no match for the empty array";
    std::int64_t n[6];
    RPGETS(nullptr, nullptr, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &status, 0, 0);
    EXPECT_EQ(status, 2);
    RPDELE(nullptr, &status, 0);
    EXPECT_EQ(status, 0);
    RPDELE("", &status, 0);
    EXPECT_EQ(status, 1);
    // Even an empty string is a block of its own, not null, and the test has to give it back
    // through the caller heap.
    char* copy = rp_makestring(nullptr, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "");
    rp::caller_heap::release(copy);
    // Zero elements yield no clone at all, so the matching release has to accept null.
    EXPECT_EQ(CloneToInt(0, nullptr, 1), nullptr);
    FreeIntClone(0, nullptr, nullptr, 1);
    EXPECT_EQ(new_message_codes(), (codes{37, 53, 92, 46}));
}

// Here 1 << 20 is 1,048,576 characters. The long name is used in turn as instance, template, kind,
// access, file and path, so no lookup or message may rely on a fixed-size name buffer.
TEST_F(HostileCalls, MegabyteNames) {
    const std::string big(1 << 20, 'n');
    const std::string big_upper(1 << 20, 'N');
    rp_object* root = make(big.c_str());
    ASSERT_NE(root, nullptr);
    rp_object* found = nullptr;
    int status = -1;
    rp_find(big_upper.c_str(), &found, &status);
    EXPECT_EQ(found, root) << "the whole megabyte compared without regard to case";
    EXPECT_EQ(allocate(big.c_str(), "A", root), 0);

    const std::string text(1 << 20, 'x');
    const int char_counts[] = {1 << 20};
    rp_putdata(big.c_str(), "V", 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 1 << 20,
               text.data(), 1, char_counts, &status);
    EXPECT_EQ(status, 0);
    // Filled with zeros so that characters the library fails to write differ from the 'x' of the
    // stored text.
    std::string back(1 << 20, '\0');
    int back_count = 0;
    rp_getdata(big_upper.c_str(), "v", 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 1 << 20,
               back.data(), 1, &back_count, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(back_count, 1 << 20);
    // Compared with == inside EXPECT_TRUE so that a failure doesn't print two megabyte strings.
    EXPECT_TRUE(back == text) << "the megabyte String comes back whole";

    // The RPNEW row returns only the status of RPDELE, which overwrites that of RPNEW. That RPNEW
    // made a separate instance, with the two blanks as part of its name, shows elsewhere: code 37
    // appears once below, and the last row still finds the original instance to delete.
    run({
        {"rp_new, taken",
         [&] {
             rp_object* r = nullptr;
             rp_new(big_upper.c_str(), "T", &r, &status);
             return status;
         },
         2},
        {"rp_new, template",
         [&] {
             rp_object* r = nullptr;
             rp_new("K", big.c_str(), &r, &status);
             return status;
         },
         1},
        {"rp_allocate, kind", [&] { return allocate(big.c_str(), big.c_str(), root); }, 3},
        {"rp_query, kind", [&] { return query(big.c_str(), big.c_str(), root); }, 3},
        {"rp_putdata, access", [&] { return put_one(big.c_str(), big.c_str()); }, 2},
        {"rp_read, file", [&] { return read("RP_HARDENING_FILES", big.c_str()); }, 1},
        {"rp_dump, path", [&] { return dump(big.c_str()); }, 1},
        {"RPNEW, a megabyte and two blanks, not terminated",
         [&] {
             std::vector<char> name(big.begin(), big.end());
             name.insert(name.end(), 2, ' ');
             std::int64_t wide = -1;
             rp_object* r = nullptr;
             RPNEW(name.data(), "T", &r, &wide, name.size(), 1);
             RPDELE(name.data(), &wide, name.size());
             return static_cast<int>(wide);
         },
         0},
        {"rp_delete",
         [&] {
             rp_delete(big_upper.c_str(), &status);
             return status;
         },
         0},
    });
    const codes written = new_message_codes();
    EXPECT_EQ(written, (codes{37, 36, 53, 63, 72, 2, 31}));
    // Seven messages, each holding a name of 1 << 20 characters plus its own wording, must
    // together exceed 7 << 20 = 7,340,032 bytes. A shortened name in one of them would fall below
    // that.
    EXPECT_GT(rp_test::read_file(rp_test::scratch_path("messages.txt")).size(), 7U << 20)
        << "every message shows the whole name";
}

// Each handle is refused as a parent in I, and nothing is read through it or changed.
TEST_F(HostileCalls, StaleForeignForgedAndMadeUpHandles) {
    rp_object* const other_root = make("Other");
    rp_object* made = nullptr;
    int status = -1;
    rp_allocate("Other", "A", const_cast<rp_object**>(&other_root), &made, &status);
    ASSERT_EQ(status, 0);
    // Deleting "Gone" turns gone_root and gone_a into pointers to records that no longer exist.
    // From then on the test only passes their values along and never reads through them.
    rp_object* const gone_root = make("Gone");
    rp_object* gone_a = nullptr;
    rp_object* parent = gone_root;
    rp_allocate("Gone", "A", &parent, &gone_a, &status);
    ASSERT_EQ(status, 0);
    rp_delete("Gone", &status);
    ASSERT_EQ(status, 0);

    // Value-initialised, so all its links start as null, which the check of first_child after the
    // loop relies on. With a genuine tag and name, the record can be refused only for not
    // belonging to the instance.
    rp_object forged{};
    forged.tag = rp::object_tag;
    forged.name = rp::find_template("T")->root->name; // would pass the kind check
    // An int is smaller than a record, so a library that read a record at this address would run
    // past the variable.
    int local = 0;
    const std::vector<std::pair<const char*, rp_object*>> handles{
        {"stale root", gone_root},
        {"stale child", gone_a},
        {"root of another instance", other_root},
        {"child of another instance", made},
        {"template root", rp::find_template("T")->root},
        {"forged record with the tag", &forged},
        {"address of a local variable", reinterpret_cast<rp_object*>(&local)},
        {"one", reinterpret_cast<rp_object*>(1)},
        {"all bits set", rp::no_handle()},
    };
    // Taken after all setup, so that any difference after the loop comes from the refused calls
    // alone.
    const int memory_before = *rp::find_instance("I")->counter;
    for (const auto& [what, handle] : handles) {
        SCOPED_TRACE(what);
        rp_object* given = handle;
        // Starts as the non-null no_handle value, so a failed allocation that cleared the result
        // would be noticed. The query array starts as null for the opposite reason: there the
        // library must fill all three entries with no_handle.
        rp_object* result = rp::no_handle();
        rp_allocate("I", "A", &given, &result, &status);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(result, rp::no_handle()) << "a failed allocation leaves new_object alone";
        rp_object* objects[3] = {};
        int n_objects = -1;
        rp_query("I", "A", &given, 3, objects, &n_objects, &status);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(n_objects, 0);
        for (rp_object* entry : objects)
            EXPECT_EQ(entry, rp::no_handle());
        // The Fortran entry point has to refuse the same handle with the same status, now as a
        // 64-bit integer.
        std::int64_t wide = -1;
        RPALLO("I", "A", &given, &result, &wide, 1, 1);
        EXPECT_EQ(wide, 2);
        EXPECT_EQ(given, handle) << "the parent variable keeps its value";
    }
    EXPECT_EQ(*rp::find_instance("I")->counter, memory_before) << "nothing was charged";
    EXPECT_EQ(forged.first_child, nullptr) << "nothing was linked to the forged record";
    // The parent is a live handle of "Other", yet the status is 1 and not 2: the instance name is
    // judged before the handle.
    EXPECT_EQ(allocate("Gone", "A", other_root), 1) << "the instance is gone";
    EXPECT_EQ(allocate("I", "A", root_), 0) << "I still grows from its own root";
}

TEST_F(HostileCalls, CountsAtTheirEdges) {
    // The single A makes capacity 0 an error; without a match it would succeed.
    ASSERT_EQ(allocate("I", "A", root_), 0);
    for (const int capacity : {INT_MIN, -1, 0}) {
        SCOPED_TRACE(capacity);
        rp_object* parent = root_;
        int n_objects = -1, status = -1;
        rp_query("I", "A", &parent, capacity, nullptr, &n_objects, &status);
        EXPECT_EQ(status, capacity == 0 ? 6 : 0) << "one A, no room for it";
        EXPECT_EQ(n_objects, 0);
    }
    // The null buffers would be hit at once if a count of zero or less, such as INT_MIN, were
    // taken as a length.
    for (const int n : {INT_MIN, -1, 0}) {
        SCOPED_TRACE(n);
        int status = -1;
        rp_putdata("Unknown", "Unknown", n, nullptr, n, nullptr, n, nullptr, n, nullptr, n, nullptr,
                   n, nullptr, &status);
        EXPECT_EQ(status, 0) << "nothing to move: not even the names are looked up";
        rp_getdata("Unknown", "Unknown", n, nullptr, n, nullptr, n, nullptr, n, nullptr, n, nullptr,
                   n, nullptr, &status);
        EXPECT_EQ(status, 0);
    }
    // Count entries that ask for no buffer: each String and Intarray ends up empty.
    const int ints[] = {1, 2, 3};
    // Three integers are offered, but the Integer takes one and the Intarray entries ask for none,
    // so the integer total is 1, not 3.
    for (const int entry : {INT_MIN, -1, 0}) {
        SCOPED_TRACE(entry);
        const int entries[] = {entry, entry};
        int status = -1;
        rp_putdata("I", "V", 3, ints, 2, entries, 0, nullptr, 0, nullptr, 3, "abc", 1, entries,
                   &status);
        EXPECT_EQ(status, 0);
        int sizes[6];
        rp_getsize("I", "V", &sizes[0], &sizes[1], &sizes[2], &sizes[3], &sizes[4], &sizes[5],
                   &status);
        EXPECT_EQ(sizes[0], 1) << "the Integer, and no Intarray element";
        EXPECT_EQ(sizes[4], 0) << "no String character";
    }
    // A character count of 2^31 - 1 from a Fortran caller reaches only its variable's length.
    char hello[5] = {'h', 'e', 'l', 'l', 'o'};
    // The count claims 2,147,483,647 characters, but the hidden length says 5, so storing reads
    // just "hello". Reading back into a variable of length 4 gives "hell" and a count of 4, the
    // smaller of the 5 stored and the 4 that fit.
    std::int64_t n_chars = INT_MAX, n_char_counts = 1, five[] = {5}, zero = 0, status = -1;
    RPPUTD("I", "V", &zero, nullptr, &zero, nullptr, &zero, nullptr, &zero, nullptr, &n_chars,
           hello, &n_char_counts, five, &status, 1, 1, sizeof hello);
    EXPECT_EQ(status, 0);
    char back[4] = {'-', '-', '-', '-'};
    std::int64_t got[1] = {-1};
    RPGETD("I", "V", &zero, nullptr, &zero, nullptr, &zero, nullptr, &zero, nullptr, &n_chars, back,
           &n_char_counts, got, &status, 1, 1, sizeof back);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::string(back, sizeof back), "hell");
    EXPECT_EQ(got[0], 4) << "as many characters as the variable holds";
    // The only message comes from the query with capacity 0; every other edge count passes
    // silently.
    EXPECT_EQ(new_message_codes(), (codes{66}));
}

// Stands outside the fixture, whose SetUp would already have started the library with a message
// file. With no file to look into, the failed read of missing.def can be seen only by its status.
TEST(HostileStart, NullMessageFileName) {
    int status = -1;
    rp_initialize(nullptr, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_fixture("calls.def"), 0) << "the library works without a message file";
    EXPECT_EQ(read("RP_HARDENING_FILES", "missing.def"), 1);
    expect_sound_and_close();
}

} // namespace
} // namespace rp_hardening
