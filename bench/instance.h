// SPDX-License-Identifier: Apache-2.0
// Instances of the model grown by rp_allocate, and the caller's arrays of their transfers.
#pragma once

#include "model.h"

#include "reposit_int/reposit_int.h"

#include <string>
#include <vector>

namespace rp_bench {

// An instance of the model grown by rp_allocate: `objects` Items under the root (flat), or
// 1000 Groups with objects / 1000 Members each (two-level).
struct built_instance {
    std::string name;
    rp_object* root = nullptr;
    std::vector<rp_object*> groups; // the Groups, in order; empty for the flat shape
};

// rp_new of the model's template under a name no earlier instance used, made from `stem`.
built_instance new_instance(const char* stem);
// Adds `objects` objects below the root in the shape `form`.
void grow(built_instance& instance, shape form, long objects);
// rp_delete of the instance called `name`, which must exist.
void delete_instance(const std::string& name);
// Deletes every instance but `kept` (every one when it is empty), the one the operations' rows
// keep among them: what earlier rows left would otherwise be dumped, saved or converted with a
// row's own.
void delete_instances_but(const std::string& kept);

// The caller's arrays of one transfer: scalars (one Integer and one Real per Item) or
// arrays (one Intarray and one Realarray of array_length elements per Item).
struct caller_arrays {
    std::vector<int> ints, int_counts;
    std::vector<double> reals;
    std::vector<int> real_counts;
    char chars[1] = {0};

    caller_arrays(long values, long counts)
        : ints(static_cast<std::size_t>(values), 7),
          int_counts(static_cast<std::size_t>(counts), array_length),
          reals(static_cast<std::size_t>(values), 0.5),
          real_counts(static_cast<std::size_t>(counts), array_length) {}

    int n_values() const { return static_cast<int>(ints.size()); }
    int n_counts() const { return static_cast<int>(int_counts.size()); }

    // rp_putdata from these arrays, or rp_getdata into them, through `access`; the status.
    int put(const std::string& instance, const char* access);
    int get(const std::string& instance, const char* access);
};

} // namespace rp_bench
