// SPDX-License-Identifier: Apache-2.0
// The benchmarks of the library's operations, each at N = 10^3 and up with its complexity fit.
#include "instance.h"
#include "model.h"
#include "suite.h"

#include "reposit_int/reposit_int.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace rp_bench {

namespace {

// Form and size together are the key by which `shared_instance` decides whether the held instance
// still fits. A negative size marks the cache as empty, whatever the other two fields still
// contain.
struct cached_instance {
    shape form = shape::flat;
    long objects = -1; // none held
    built_instance instance;
};

cached_instance& kept_instance() {
    // A function-local static gives `shared_instance` and `drop_shared_instance` the same single
    // cache, created at the first call.
    static cached_instance held;
    return held;
}

void drop(cached_instance& held) {
    // The size guards the delete, so dropping an empty cache does nothing and dropping twice
    // deletes once. The name and handles stay behind but are stale from here on.
    if (held.objects >= 0)
        delete_instance(held.instance.name);
    held.objects = -1;
}

// One instance of one shape and size, built once and kept while benchmarks of that shape and
// size run; only one lives at a time, so that the dump shows it alone.
const built_instance& shared_instance(shape form, long objects) {
    cached_instance& cached = kept_instance();
    // Google Benchmark may call a row's function several times while it settles the iteration
    // count; calls with the same key skip the growing.
    if (cached.objects != objects || cached.form != form) {
        // The old instance goes before the new one is made, so the two never exist together.
        // References returned earlier still point at the cache, but see the new instance's
        // contents, so no row may keep handles across a call with another key.
        drop(cached);
        cached.instance = new_instance("I");
        grow(cached.instance, form, objects);
        // The key is set only once the instance is fully grown.
        cached.form = form;
        cached.objects = objects;
    }
    return cached.instance;
}

void read_template(benchmark::State& state) {
    const long n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        // Templates are not deleted here, so each iteration needs a name of its own, and the
        // library holds one more template after each.
        const std::string name = unique_name("T");
        write_text(name + ".def", template_text(name, n));
        state.ResumeTiming();
        read_file(name + ".def");
    }
    per_item(state, n);
}

void read_instance(benchmark::State& state, shape form) {
    const long n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string name = unique_name("R");
        write_text(name + ".def", instance_text(name, form, n));
        state.ResumeTiming();
        read_file(name + ".def");
        state.PauseTiming();
        int status = 0;
        // Deleting with the clock stopped keeps instances from piling up across iterations without
        // adding to the read time.
        rp_delete(name.c_str(), &status);
        state.ResumeTiming();
    }
    per_item(state, n);
}

void allocate(benchmark::State& state, shape form) {
    const long n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        built_instance instance = new_instance("I");
        state.ResumeTiming();
        // Only the allocations are timed. For the two-level shape they include the 1000 Groups
        // although the row counts `n` items: at n = 1000 there are 2000 allocations, one Member
        // per Group.
        grow(instance, form, n);
        state.PauseTiming();
        delete_instance(instance.name);
        state.ResumeTiming();
    }
    per_item(state, n);
}

void query(benchmark::State& state, shape form) {
    const long n = state.range(0);
    const built_instance& instance = shared_instance(form, n);
    const bool flat = form == shape::flat;
    // The two-level query starts at the Group with index 500, so it finds that Group's Members
    // alone: 10 at n = 10000, against 10000 Items from the root in the flat shape.
    rp_object* parent = flat ? instance.root : instance.groups[groups / 2];
    const long expected = flat ? n : n / groups;
    std::vector<rp_object*> handles(static_cast<std::size_t>(expected));
    for (auto _ : state) {
        int found = 0, status = 0;
        rp_query(instance.name.c_str(), flat ? "Item" : "Member", &parent,
                 static_cast<int>(expected), handles.data(), &found, &status);
        // A wrong count marks the run as failed, and `ratio_reporter` leaves failed runs out of
        // its ratios.
        if (found != expected || status != 0)
            state.SkipWithError("rp_query found other objects");
    }
    // The time is shared among the handles found, not all N objects of the instance.
    per_item(state, expected);
}

// N values of each of integers and reals: N Items of scalars, or N / 8 Items of arrays.
void transfer(benchmark::State& state, bool arrays, bool storing) {
    const long n = state.range(0);
    // For arrays, n = 1000 gives 125 Items of 8 elements, again 1000 values of each type. `n` has
    // to be a multiple of 8 there, or the counts would not add up to the values passed.
    const long items = arrays ? n / array_length : n;
    const built_instance& instance = shared_instance(shape::flat, items);
    const char* access = arrays ? "FlatArrays" : "FlatScalars";
    // Scalars have no element counts, so their count arrays are empty.
    caller_arrays a(n, arrays ? items : 0);
    // Storing once before the clock starts gives the get rows known values to read, 7 and 0.5.
    expect(a.put(instance.name, access), "rp_putdata");
    for (auto _ : state) {
        if (storing)
            a.put(instance.name, access);
        else
            a.get(instance.name, access);
        benchmark::DoNotOptimize(a.ints.data());
    }
    if (a.ints.back() != 7 || a.reals.back() != 0.5)
        state.SkipWithError("values did not arrive");
    per_item(state, n);
}

void getsize(benchmark::State& state, shape form) {
    const long n = state.range(0);
    const built_instance& instance = shared_instance(form, n);
    const char* access = form == shape::flat ? "FlatScalars" : "DeepScalars";
    for (auto _ : state) {
        int n_ints = 0, n_int_counts = 0, n_reals = 0, n_real_counts = 0, n_chars = 0,
            n_char_counts = 0, status = 0;
        rp_getsize(instance.name.c_str(), access, &n_ints, &n_int_counts, &n_reals, &n_real_counts,
                   &n_chars, &n_char_counts, &status);
        // In the two-level shape this holds only when `n` is a multiple of 1000, because `grow`
        // drops the remainder: 2500 would count 2000 integers.
        if (n_ints != n)
            state.SkipWithError("rp_getsize counted otherwise");
    }
    per_item(state, n);
}

void dump(benchmark::State& state) {
    const long n = state.range(0);
    // Called for its effect alone: `rp_dump` is given no instance name, so the wanted instance
    // must already be in place.
    shared_instance(shape::flat, n);
    const std::string path = work_path("bench.dump");
    for (auto _ : state) {
        int status = 0;
        rp_dump(path.c_str(), 0, 0, 1, &status);
        expect(status, "rp_dump");
    }
    per_item(state, n);
}

} // namespace

// Lets code outside this cache, such as `delete_instances_but`, empty it before deleting instances
// by name; the next `shared_instance` call grows a new one.
void drop_shared_instance() {
    drop(kept_instance());
}

// The names are keys as well as labels: `ratio_reporter` appends "_baseline", "_floor" and "_heap"
// to the part before the slash to find a row's references, so renaming a row without its
// references loses its ratios.
void register_operations(long max_n) {
    add_benchmark("read_template", max_n, [=](benchmark::State& s) { read_template(s); });
    add_benchmark("read_instance_flat", max_n,
                  [=](benchmark::State& s) { read_instance(s, shape::flat); });
    add_benchmark("read_instance_two_level", max_n,
                  [=](benchmark::State& s) { read_instance(s, shape::two_level); });
    add_benchmark("allocate_flat", max_n, [=](benchmark::State& s) { allocate(s, shape::flat); });
    add_benchmark("allocate_two_level", max_n,
                  [=](benchmark::State& s) { allocate(s, shape::two_level); });
    add_benchmark("query_root", max_n, [=](benchmark::State& s) { query(s, shape::flat); });
    add_benchmark("query_middle", max_n, [=](benchmark::State& s) { query(s, shape::two_level); });
    add_benchmark("put_scalars", max_n, [=](benchmark::State& s) { transfer(s, false, true); });
    add_benchmark("get_scalars", max_n, [=](benchmark::State& s) { transfer(s, false, false); });
    add_benchmark("put_arrays", max_n, [=](benchmark::State& s) { transfer(s, true, true); });
    add_benchmark("get_arrays", max_n, [=](benchmark::State& s) { transfer(s, true, false); });
    add_benchmark("getsize_flat", max_n, [=](benchmark::State& s) { getsize(s, shape::flat); });
    add_benchmark("getsize_two_level", max_n,
                  [=](benchmark::State& s) { getsize(s, shape::two_level); });
    add_benchmark("dump", max_n, [=](benchmark::State& s) { dump(s); });
}

} // namespace rp_bench
