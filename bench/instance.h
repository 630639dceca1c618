// SPDX-License-Identifier: Apache-2.0
// Instances of the model grown by rp_allocate, shared by the benchmarks and the heap figure.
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

} // namespace rp_bench
