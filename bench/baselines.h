// SPDX-License-Identifier: Apache-2.0
// The least work of an allocation and of a transfer, shared by their baselines and by the rows
// whose baseline is made of them.
#pragma once

#include "model.h"

#include <cstddef>
#include <vector>

namespace rp_bench {

inline constexpr std::size_t object_bytes = 48;    // an object record
inline constexpr std::size_t attribute_bytes = 40; // an attribute record

// Wipes `bytes` bytes of `block` in a way the optimiser keeps, then frees it.
void free_wiped(void* block, std::size_t bytes);

// The heap work of one object as rp_allocate does it: its record and each of its `attributes`
// attribute records, zero-filled; they carry their template's name strings, so no name is
// copied. The records go to `kept`, the object's first.
void make_object(std::vector<void*>& kept, int attributes);
// make_object of each object of an instance of `objects` objects below its root in `form`.
void make_objects(std::vector<void*>& kept, shape form, long objects);

// Where a baseline keeps a value: the value field and the buffer link of an attribute record.
struct value_record {
    double value;
    void* data;
};

// The heap records of Items as the instance holds them: the object record and its four
// attribute records (ival, rval, iarr, rarr), each obtained on its own, with the records that
// hold the two values of each Item picked out. Wiped as they are freed.
struct records {
    std::vector<void*> blocks;           // every record, to free
    std::vector<value_record*> integers; // ival, or iarr with its buffer
    std::vector<value_record*> reals;    // rval, or rarr with its buffer

    // `count` Items made for the transfer baselines, their values in scalars or in arrays.
    records(long count, bool arrays);
    // The Items make_objects made of the flat shape, their values in scalars.
    explicit records(std::vector<void*> items);
    records(const records&) = delete;
    records& operator=(const records&) = delete;
    ~records();

  private:
    void pick_values(bool arrays);
};

// Copies the values into their records (a new buffer for each array, as storing replaces it)
// or out of them, in one plain loop over the records.
void copy_values(records& store, std::vector<int>& ints, std::vector<double>& reals, bool arrays,
                 bool storing);

} // namespace rp_bench
