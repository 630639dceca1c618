// SPDX-License-Identifier: Apache-2.0
// The transfer tests' fixture: the repository of shapes.def and helpers around the six arrays.
#include "transfer_fixture.h"

#include "reposit_int/reposit_int.h"

#include "core/consistency.h"
#include "core/lookup.h"
#include "core/names.h"
#include "core/state.h"
#include "core/test_hooks.h"
#include "core/walk.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <cstdio>

namespace transfer_test {

// Wraps the repository's put, get and size calls so that a test can pass six arrays as one value
// and compare whole results. The array builders make buffers of chosen sizes, the transfer
// wrappers take their counts from those buffers or from the caller, and the attribute helpers read
// the stored data directly, without a transfer. The helpers work on the library's global state, so
// they need the set-up to have initialized it and read the definitions first.
counts sizes_of(const arrays& a) {
    auto n = [](const auto& v) { return static_cast<int>(v.size()); };
    return {n(a.ints), n(a.int_counts), n(a.reals), n(a.real_counts), n(a.chars), n(a.char_counts)};
}

namespace {

arrays of_sizes(const counts& s, int integer, int count, double real, char character) {
    // A negative count becomes an empty array; cast directly to std::size_t, -1 would ask for the
    // largest possible size.
    auto n = [](int size) { return static_cast<std::size_t>(size < 0 ? 0 : size); };
    // The parentheses select the constructor taking a size and a value; with braces, a vector<int>
    // would hold just those two numbers.
    return {std::vector<int>(n(s.n_ints), integer),  std::vector<int>(n(s.n_int_counts), count),
            std::vector<double>(n(s.n_reals), real), std::vector<int>(n(s.n_real_counts), count),
            std::string(n(s.n_chars), character),    std::vector<int>(n(s.n_char_counts), count)};
}

// Keeps the library from being told of more elements than a buffer holds. Negative counts pass,
// since they are below any size. It returns void because the ASSERT macros need that.
void expect_fits(const counts& passed, const arrays& a) {
    const counts sizes = sizes_of(a);
    ASSERT_LE(passed.n_ints, sizes.n_ints);
    ASSERT_LE(passed.n_int_counts, sizes.n_int_counts);
    ASSERT_LE(passed.n_reals, sizes.n_reals);
    ASSERT_LE(passed.n_real_counts, sizes.n_real_counts);
    ASSERT_LE(passed.n_chars, sizes.n_chars);
    ASSERT_LE(passed.n_char_counts, sizes.n_char_counts);
}

} // namespace

arrays sentinels(const counts& sizes) {
    return of_sizes(sizes, -5, -5, -5.0, '#');
}

arrays fill_values(const counts& sizes) {
    // The characters are real zero bytes that count towards the string's size, so comparing arrays
    // checks them too.
    return of_sizes(sizes, missing, 0, missing_real, '\0');
}

int put(const char* instance, const char* access, const arrays& a) {
    return put(instance, access, a, sizes_of(a));
}

int put(const char* instance, const char* access, const arrays& a, const counts& c) {
    expect_fits(c, a);
    // Starts at -1 so that a call which never sets the status can't look like a success, which is
    // 0.
    int status = -1;
    rp_putdata(instance, access, c.n_ints, a.ints.data(), c.n_int_counts, a.int_counts.data(),
               c.n_reals, a.reals.data(), c.n_real_counts, a.real_counts.data(), c.n_chars,
               a.chars.data(), c.n_char_counts, a.char_counts.data(), &status);
    return status;
}

int get(const char* instance, const char* access, arrays& a) {
    return get(instance, access, a, sizes_of(a));
}

int get(const char* instance, const char* access, arrays& a, const counts& c) {
    expect_fits(c, a);
    int status = -1;
    rp_getdata(instance, access, c.n_ints, a.ints.data(), c.n_int_counts, a.int_counts.data(),
               c.n_reals, a.reals.data(), c.n_real_counts, a.real_counts.data(), c.n_chars,
               a.chars.data(), c.n_char_counts, a.char_counts.data(), &status);
    return status;
}

size_answer get_size(const char* instance, const char* access) {
    // The sevens and the -1 show up in a comparison if the call leaves an output unwritten.
    size_answer answer{{7, 7, 7, 7, 7, 7}, -1};
    counts& s = answer.sizes;
    rp_getsize(instance, access, &s.n_ints, &s.n_int_counts, &s.n_reals, &s.n_real_counts,
               &s.n_chars, &s.n_char_counts, &answer.status);
    return answer;
}

rp_attribute* attribute(const char* instance, const char* object, int occurrence,
                        const char* name) {
    const rp_instance* header = rp::find_instance(instance);
    if (!header)
        return nullptr;
    for (rp_object* o = header->root; o; o = rp::next_preorder(o))
        if (rp::same_name(o->name, object) && occurrence-- == 0)
            return rp::find_attribute(o, name);
    return nullptr;
}

std::int32_t counter(const char* instance) {
    // The instance must exist, as the lookup's result is dereferenced unchecked.
    return *rp::find_instance(instance)->counter;
}

std::vector<int> int_elements(const rp_attribute* a) {
    const auto* data = static_cast<const int*>(a->data);
    return data ? std::vector<int>(data, data + static_cast<int>(a->value)) : std::vector<int>();
}

std::vector<double> real_elements(const rp_attribute* a) {
    const auto* data = static_cast<const double*>(a->data);
    return data ? std::vector<double>(data, data + static_cast<int>(a->value))
                : std::vector<double>();
}

std::string string_bytes(const rp_attribute* a) {
    const auto* data = static_cast<const char*>(a->data);
    // A value of 3 gives 4 bytes, so the byte after the text can be checked too; no buffer gives
    // an empty string.
    return data ? std::string(data, static_cast<std::size_t>(a->value) + 1) : std::string();
}

void TransferTest::SetUp() {
    int status = -1;
    rp_initialize(rp_test::scratch_path("messages.txt").c_str(), &status);
    ASSERT_EQ(status, 0);
    rp_test::set_env("RP_TRANSFER_DATA", rp_test::data_path("transfer").c_str());
    rp_read("RP_TRANSFER_DATA", "shapes.def", &status);
    ASSERT_EQ(status, 0);
    // Reading must also leave the message file empty, so text a test finds there later comes from
    // its own calls.
    ASSERT_EQ(messages(), "");
}

void TransferTest::TearDown() {
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    EXPECT_EQ(rp::test_hooks::index_declines(), 0) << "an index declined where it knew";
}

std::string TransferTest::messages() {
    // Text still buffered in the library's stream would otherwise be missing from the file read
    // next.
    std::fflush(rp::state.message_file);
    return rp_test::read_text(rp_test::scratch_path("messages.txt"));
}

} // namespace transfer_test
