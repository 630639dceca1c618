// SPDX-License-Identifier: Apache-2.0
// Saving an instance of N Items against dumping it, and restoring it against building it again
// with rp_new, rp_allocate and rp_putdata.
#include "instance.h"
#include "model.h"
#include "suite.h"

#include "reposit_int/reposit_int.h"

#include <string>
#include <vector>

namespace rp_bench {

namespace {

constexpr const char* saved_name = "Saved";

// The values of the instance: an Integer and a Real per Item, the reals of many digits, as
// computed values have.
caller_arrays item_values(long n) {
    caller_arrays values(n, 0);
    for (long i = 0; i < n; ++i) {
        values.ints[static_cast<std::size_t>(i)] = static_cast<int>(i * 37 - 5000);
        values.reals[static_cast<std::size_t>(i)] = static_cast<double>(i) / 7.0 + 0.001;
    }
    return values;
}

// The instance of N Items with its values, built by the library's calls.
void build(long n, caller_arrays& values) {
    built_instance instance{saved_name, nullptr, {}};
    int status = 0;
    rp_new(saved_name, model_template, &instance.root, &status);
    expect(status, "rp_new");
    grow(instance, shape::flat, n);
    expect(values.put(saved_name, "FlatScalars"), "rp_putdata");
}

const std::string& saved_path() {
    static const std::string path = work_path("bench.saved");
    return path;
}

// Once per size: the instance alone in the repository, and its saved file.
void hold_instance(long n) {
    static long held = -1;
    int status = 0;
    rp_object* root = nullptr;
    rp_find(saved_name, &root, &status);
    if (held == n && root)
        return;
    delete_instances_but("");
    caller_arrays values = item_values(n);
    build(n, values);
    rp_save(saved_path().c_str(), saved_name, &status);
    expect(status, "rp_save");
    held = n;
}

// Neither restore row may find the instance it makes.
void release_held(long n) {
    hold_instance(n);
    int status = 0;
    rp_delete(saved_name, &status);
}

// Times `write` (an entry point that writes the file `name`, with its status) on the held
// instance of N Items.
template <class Write>
void time_writing(benchmark::State& state, const char* name, const char* entry_point, Write write) {
    const long n = state.range(0);
    hold_instance(n);
    const std::string path = work_path(name);
    for (auto _ : state) {
        int status = 0;
        write(path.c_str(), &status);
        expect(status, entry_point);
    }
    per_item(state, n);
}

void save_baseline(benchmark::State& state) {
    time_writing(state, "bench_saved.dump", "rp_dump",
                 [](const char* path, int* status) { rp_dump(path, 0, 0, 1, status); });
}

void save(benchmark::State& state) {
    time_writing(state, "bench_again.saved", "rp_save",
                 [](const char* path, int* status) { rp_save(path, nullptr, status); });
}

void restore_baseline(benchmark::State& state) {
    const long n = state.range(0);
    release_held(n);
    caller_arrays values = item_values(n);
    for (auto _ : state) {
        build(n, values);
        delete_instance(saved_name);
    }
    per_item(state, n);
}

void restore(benchmark::State& state) {
    const long n = state.range(0);
    release_held(n);
    for (auto _ : state) {
        int status = 0;
        rp_restore(directory_variable, "bench.saved", &status);
        expect(status, "rp_restore");
        delete_instance(saved_name);
    }
    per_item(state, n);
}

} // namespace

void register_saved_files(long max_n) {
    add_side_by_side({{"save_baseline", save_baseline},
                      {"save", save},
                      {"restore_baseline", restore_baseline},
                      {"restore", restore}},
                     max_n);
}

} // namespace rp_bench
