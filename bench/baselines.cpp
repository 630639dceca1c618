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

// What one Item holds: an Integer, a Real, an Intarray and a Realarray.
struct item_record {
    double ival;
    double rval;
    int* iarr;
    double* rarr;
};

struct records {
    std::vector<item_record*> items;

    explicit records(long count) {
        for (long i = 0; i < count; ++i) {
            auto* item = static_cast<item_record*>(std::calloc(1, sizeof(item_record)));
            item->iarr = static_cast<int*>(std::calloc(array_length, sizeof(int)));
            item->rarr = static_cast<double*>(std::calloc(array_length, sizeof(double)));
            items.push_back(item);
        }
    }
    ~records() {
        for (item_record* item : items) {
            std::free(item->iarr);
            std::free(item->rarr);
            std::free(item);
        }
    }
};

void transfer(benchmark::State& state, bool arrays, bool storing) {
    const long n = state.range(0);
    const long count = arrays ? n / array_length : n;
    records store(count);
    std::vector<int> ints(static_cast<std::size_t>(n), 7);
    std::vector<double> reals(static_cast<std::size_t>(n), 0.5);
    for (auto _ : state) {
        std::size_t at = 0;
        for (item_record* item : store.items) {
            if (!arrays && storing) {
                item->ival = ints[at];
                item->rval = reals[at++];
            } else if (!arrays) {
                ints[at] = static_cast<int>(item->ival);
                reals[at++] = item->rval;
            } else if (storing) {
                std::free(item->iarr);
                std::free(item->rarr);
                item->iarr = static_cast<int*>(std::malloc(array_length * sizeof(int)));
                item->rarr = static_cast<double*>(std::malloc(array_length * sizeof(double)));
                std::memcpy(item->iarr, &ints[at], array_length * sizeof(int));
                std::memcpy(item->rarr, &reals[at], array_length * sizeof(double));
                at += array_length;
            } else {
                std::memcpy(&ints[at], item->iarr, array_length * sizeof(int));
                std::memcpy(&reals[at], item->rarr, array_length * sizeof(double));
                at += array_length;
            }
        }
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
