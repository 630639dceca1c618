// SPDX-License-Identifier: Apache-2.0
// What the process lock costs: the cheapest call with the lock free and with the caller
// holding it, the lock alone, and a cycle of calls on instances of their own from 1 and 4
// threads at once.
#include "model.h"
#include "suite.h"

#include "reposit_int/reposit_int.h"

#include <string>
#include <vector>

namespace rp_bench {

namespace {

// An instance that rp_find looks up; made once.
const char* found_instance() {
    static const std::string name = [] {
        std::string made = unique_name("Found");
        rp_object* root = nullptr;
        int status = 0;
        rp_new(made.c_str(), model_template, &root, &status);
        expect(status, "rp_new");
        return made;
    }();
    return name.c_str();
}

// rp_find, the call that does least, taking the lock itself or inside the caller's rp_lock,
// where it only counts one more hold: the difference is what the lock costs a call.
void find(benchmark::State& state, bool held) {
    const char* name = found_instance();
    if (held)
        rp_lock();
    for (auto _ : state) {
        rp_object* root = nullptr;
        int status = 0;
        rp_find(name, &root, &status);
        benchmark::DoNotOptimize(root);
    }
    if (held)
        rp_unlock();
}

void lock_unlock(benchmark::State& state) {
    for (auto _ : state) {
        rp_lock();
        rp_unlock();
    }
}

constexpr int cycle_items = 8;

// One instance's life on each thread: rp_new, 8 rp_allocate, an rp_putdata and an rp_getdata
// of 8 integers and 8 reals, rp_delete; 12 calls. Each thread has instances of its own.
void cycle(benchmark::State& state) {
    const std::string name = "Cycle" + std::to_string(state.thread_index());
    std::vector<int> ints(cycle_items, 7);
    std::vector<double> reals(cycle_items, 0.5);
    char chars[1] = {0};
    bool sound = true;
    for (auto _ : state) {
        rp_object* root = nullptr;
        rp_object* item = nullptr;
        int status = 0;
        rp_new(name.c_str(), model_template, &root, &status);
        sound = sound && status == 0;
        for (int i = 0; i < cycle_items; ++i)
            rp_allocate(name.c_str(), "Item", &root, &item, &status);
        rp_putdata(name.c_str(), "FlatScalars", cycle_items, ints.data(), 0, nullptr, cycle_items,
                   reals.data(), 0, nullptr, 0, chars, 0, nullptr, &status);
        rp_getdata(name.c_str(), "FlatScalars", cycle_items, ints.data(), 0, nullptr, cycle_items,
                   reals.data(), 0, nullptr, 0, chars, 0, nullptr, &status);
        sound = sound && status == 0 && ints.back() == 7;
        rp_delete(name.c_str(), &status);
        sound = sound && status == 0;
    }
    if (!sound)
        state.SkipWithError("a call of the cycle failed");
    state.SetItemsProcessed(state.iterations());
}

} // namespace

void register_threads() {
    benchmark::RegisterBenchmark("lock_find", [](benchmark::State& s) { find(s, false); });
    benchmark::RegisterBenchmark("lock_find_held", [](benchmark::State& s) { find(s, true); });
    benchmark::RegisterBenchmark("lock_unlock", lock_unlock);
    benchmark::RegisterBenchmark("lock_cycle", cycle)->Threads(1)->Threads(4)->UseRealTime();
}

} // namespace rp_bench
