// SPDX-License-Identifier: Apache-2.0
// A whole job of an engine program: an instance of N Items built, its values stored and read
// back, the instance deleted; beside the same work in a plain loop over the same heap records.
#include "baselines.h"
#include "instance.h"
#include "model.h"
#include "suite.h"

#include <utility>
#include <vector>

namespace rp_bench {

namespace {

constexpr const char* job_access = "FlatScalars";

// rp_new, N rp_allocate, rp_putdata and rp_getdata of one Integer and one Real per Item,
// rp_delete.
void build_store_read(benchmark::State& state) {
    const long n = state.range(0);
    caller_arrays stored(n, 0), fetched(n, 0);
    for (auto _ : state) {
        built_instance instance = new_instance("J");
        grow(instance, shape::flat, n);
        expect(stored.put(instance.name, job_access), "rp_putdata");
        expect(fetched.get(instance.name, job_access), "rp_getdata");
        delete_instance(instance.name);
    }
    if (fetched.ints.back() != stored.ints.back() || fetched.reals.back() != stored.reals.back())
        state.SkipWithError("values did not come back");
    per_item(state, n);
}

// The allocation baseline's records, without name copies (rp_allocate gives an object of the
// template's spelling the template's strings from the start), the put and get baselines'
// copies over them, and the records given back wiped as rp_delete gives them back. The
// instance's header and root, a few blocks whatever N, are left out.
void build_store_read_baseline(benchmark::State& state) {
    const long n = state.range(0);
    caller_arrays stored(n, 0), fetched(n, 0);
    for (auto _ : state) {
        std::vector<void*> items;
        items.reserve(static_cast<std::size_t>(5 * n));
        make_objects(items, shape::flat, n);
        records store(std::move(items));
        copy_values(store, stored.ints, stored.reals, false, true);
        copy_values(store, fetched.ints, fetched.reals, false, false);
        benchmark::DoNotOptimize(fetched.ints.data());
        benchmark::DoNotOptimize(fetched.reals.data());
        benchmark::ClobberMemory();
    }
    per_item(state, n);
}

// The same records in one contiguous array, kept from pass to pass: filled, the values
// stored and read back, wiped, by plain loops. No heap work at all, so a floor nothing can
// pass; the program also prints every row's time per item against it.
void build_store_read_floor(benchmark::State& state) {
    const long n = state.range(0);
    caller_arrays stored(n, 0), fetched(n, 0);
    contiguous_items items(n);
    for (auto _ : state) {
        items.pass(stored.ints, stored.reals, fetched.ints, fetched.reals);
        benchmark::DoNotOptimize(fetched.ints.data());
        benchmark::DoNotOptimize(fetched.reals.data());
    }
    if (fetched.ints.back() != stored.ints.back() || fetched.reals.back() != stored.reals.back())
        state.SkipWithError("values did not come back");
    per_item(state, n);
}

} // namespace

void register_build_store_read(long max_n) {
    add_side_by_side({{"build_store_read_floor", build_store_read_floor},
                      {"build_store_read_baseline", build_store_read_baseline},
                      {"build_store_read", build_store_read}},
                     max_n);
}

} // namespace rp_bench
