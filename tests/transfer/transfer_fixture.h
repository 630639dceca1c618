// SPDX-License-Identifier: Apache-2.0
// The transfer tests' fixture: the repository of shapes.def and helpers around the six arrays.
#pragma once

#include "core/records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace transfer_test {

// The six counts of one transfer, in argument order.
struct counts {
    int n_ints, n_int_counts, n_reals, n_real_counts, n_chars, n_char_counts;
    bool operator==(const counts&) const = default;
};

// The six arrays of one transfer.
struct arrays {
    std::vector<int> ints, int_counts;
    std::vector<double> reals;
    std::vector<int> real_counts;
    std::string chars;
    std::vector<int> char_counts;
    bool operator==(const arrays&) const = default;
};

counts sizes_of(const arrays& a);

// Arrays of these sizes, every element the sentinel -5 (chars '#'), to see what a call writes.
arrays sentinels(const counts& sizes);

// Arrays of these sizes holding the fill values a retrieval starts with.
arrays fill_values(const counts& sizes);

// rp_putdata / rp_getdata with the arrays' sizes as counts, or with `passed` counts (each at
// most the array's size, or negative). They return the status.
int put(const char* instance, const char* access, const arrays& a);
int put(const char* instance, const char* access, const arrays& a, const counts& passed);
int get(const char* instance, const char* access, arrays& a);
int get(const char* instance, const char* access, arrays& a, const counts& passed);

struct size_answer {
    counts sizes;
    int status;
};
size_answer get_size(const char* instance, const char* access);

// The `occurrence`-th object named `object` in preorder of the instance, and its attribute.
rp_attribute* attribute(const char* instance, const char* object, int occurrence, const char* name);
std::int32_t counter(const char* instance);

// What an attribute holds: its buffer as elements (String: length + 1 bytes).
std::vector<int> int_elements(const rp_attribute* a);
std::vector<double> real_elements(const rp_attribute* a);
std::string string_bytes(const rp_attribute* a);

inline constexpr int missing = 99999999;
inline constexpr double missing_real = 1.0e35;

// A fresh library with shapes.def read; messages go to the test's own message file.
class TransferTest : public ::testing::Test {
  protected:
    void SetUp() override;
    // Every test leaves the repository sound: charges, links, shared names.
    void TearDown() override;
    static std::string messages();
};

} // namespace transfer_test
