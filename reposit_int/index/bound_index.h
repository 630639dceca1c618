// SPDX-License-Identifier: Apache-2.0
// The side index of bound objects: per tree, how many objects carry their template object's
// name string, and the objects of each such string.
#pragma once

#include "core/records.h"
#include "index/flat_table.h"
#include "index/index_keys.h"

#include <cstdint>

namespace rp::index {

struct bound_entry {
    const char* string;             // a template object's name string
    flat_list<rp_object*>* objects; // the tree's objects that carry it
};

// What one tree keeps of its bound objects.
struct bound_strings {
    std::int64_t count = 0; // objects that carry their template object's string
    flat_table<by_address<bound_entry, &bound_entry::string>> by_string;

    bound_strings() noexcept = default;
    bound_strings(const bound_strings&) = delete;
    bound_strings& operator=(const bound_strings&) = delete;
    ~bound_strings() {
        by_string.for_each([](const bound_entry& e) { unmake(e.objects); });
    }
};

struct index_set;
struct tree_info;

// Notes `object` of `tree` as carrying its template object's name string.
void note_bound_object(index_set& indexes, tree_info& tree, rp_object* object) noexcept;

} // namespace rp::index
