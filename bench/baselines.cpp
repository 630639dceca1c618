// SPDX-License-Identifier: Apache-2.0
// The least work any implementation must do for a transfer or an allocation: the same values
// copied into and out of the same number of heap records, or the same heap allocations, in
// a plain loop. Each runs beside its operation, named "<operation>_baseline".
#include "model.h"
#include "suite.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace rp_bench {

namespace {

// The heap records of one Item as the instance holds them: the object record and its four
// attribute records (ival, rval, iarr, rarr), each obtained on its own.
struct value_record {
    double value;
    void* data;
};

struct records {
    std::vector<void*> blocks;           // every record, to free
    std::vector<value_record*> integers; // ival, or iarr with its buffer
    std::vector<value_record*> reals;    // rval, or rarr with its buffer

    records(long count, bool arrays) {
        for (long i = 0; i < count; ++i) {
            blocks.push_back(std::calloc(1, 48)); // the object
            for (int a = 0; a < 4; ++a) {
                auto* record = static_cast<value_record*>(std::calloc(1, 40));
                blocks.push_back(record);
                if (a == (arrays ? 2 : 0))
                    integers.push_back(record);
                if (a == (arrays ? 3 : 1))
                    reals.push_back(record);
            }
        }
        if (arrays)
            for (std::size_t i = 0; i < integers.size(); ++i) {
                integers[i]->data = std::calloc(array_length, sizeof(int));
                reals[i]->data = std::calloc(array_length, sizeof(double));
            }
    }
    ~records() {
        for (std::size_t i = 0; i < integers.size(); ++i) {
            std::free(integers[i]->data);
            std::free(reals[i]->data);
        }
        for (void* block : blocks)
            std::free(block);
    }
};

// Copies the values into their records (a new buffer for each array, as storing replaces
// it) or out of them, in one plain loop over the records.
void copy_values(records& store, std::vector<int>& ints, std::vector<double>& reals, bool arrays,
                 bool storing) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < store.integers.size(); ++i) {
        value_record* const integer = store.integers[i];
        value_record* const real = store.reals[i];
        if (!arrays && storing) {
            integer->value = ints[at];
            real->value = reals[at++];
        } else if (!arrays) {
            ints[at] = static_cast<int>(integer->value);
            reals[at++] = real->value;
        } else if (storing) {
            std::free(integer->data);
            std::free(real->data);
            integer->data = std::malloc(array_length * sizeof(int));
            real->data = std::malloc(array_length * sizeof(double));
            std::memcpy(integer->data, &ints[at], array_length * sizeof(int));
            std::memcpy(real->data, &reals[at], array_length * sizeof(double));
            at += array_length;
        } else {
            std::memcpy(&ints[at], integer->data, array_length * sizeof(int));
            std::memcpy(&reals[at], real->data, array_length * sizeof(double));
            at += array_length;
        }
    }
}

void transfer(benchmark::State& state, bool arrays, bool storing) {
    const long n = state.range(0);
    records store(arrays ? n / array_length : n, arrays);
    std::vector<int> ints(static_cast<std::size_t>(n), 7);
    std::vector<double> reals(static_cast<std::size_t>(n), 0.5);
    for (auto _ : state) {
        copy_values(store, ints, reals, arrays, storing);
        benchmark::DoNotOptimize(ints.data());
        benchmark::DoNotOptimize(reals.data());
        benchmark::ClobberMemory();
    }
    per_item(state, n);
}

// One object of `attributes` attributes: its record and name copy, each attribute's record
// and name copy, then the name copies wiped and freed as binding gives them back.
void make_object(std::vector<void*>& kept, const char* name, int attributes) {
    static const char* const attribute_names[] = {"ival", "rval", "iarr", "rarr"};
    kept.push_back(std::calloc(1, 48));
    char* copies[5];
    copies[0] = static_cast<char*>(std::calloc(1, std::strlen(name) + 1));
    std::strcpy(copies[0], name);
    for (int a = 0; a < attributes; ++a) {
        kept.push_back(std::calloc(1, 40));
        copies[a + 1] = static_cast<char*>(std::calloc(1, std::strlen(attribute_names[a]) + 1));
        std::strcpy(copies[a + 1], attribute_names[a]);
    }
    for (int c = 0; c <= attributes; ++c) {
        std::memset(copies[c], 0, std::strlen(copies[c]));
        benchmark::DoNotOptimize(copies[c]);
        std::free(copies[c]);
    }
}

void allocate(benchmark::State& state, shape form) {
    const long n = state.range(0);
    for (auto _ : state) {
        std::vector<void*> kept;
        kept.reserve(static_cast<std::size_t>(5 * (n + groups)));
        if (form == shape::flat) {
            for (long i = 0; i < n; ++i)
                make_object(kept, "Item", 4);
        } else {
            for (int g = 0; g < groups; ++g)
                make_object(kept, "Group", 1);
            for (long i = 0; i < n; ++i)
                make_object(kept, "Member", 4);
        }
        state.PauseTiming();
        for (void* block : kept)
            std::free(block);
        state.ResumeTiming();
    }
    per_item(state, n);
}

} // namespace

void register_baselines(long max_n) {
    add_benchmark("allocate_flat_baseline", max_n,
                  [](benchmark::State& s) { allocate(s, shape::flat); });
    add_benchmark("allocate_two_level_baseline", max_n,
                  [](benchmark::State& s) { allocate(s, shape::two_level); });
    add_benchmark("put_scalars_baseline", max_n,
                  [](benchmark::State& s) { transfer(s, false, true); });
    add_benchmark("get_scalars_baseline", max_n,
                  [](benchmark::State& s) { transfer(s, false, false); });
    add_benchmark("put_arrays_baseline", max_n,
                  [](benchmark::State& s) { transfer(s, true, true); });
    add_benchmark("get_arrays_baseline", max_n,
                  [](benchmark::State& s) { transfer(s, true, false); });
}

} // namespace rp_bench
