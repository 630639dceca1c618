// SPDX-License-Identifier: Apache-2.0
// Resident memory of a process that reads an instance of N objects and drops it, three times,
// then closes the library: what it holds before the first read, at its largest, after each
// delete and after rp_close. Measured in a process of its own (this program in a child mode),
// since rp_close ends the library's one cycle per process.
#include "model.h"
#include "suite.h"
#include "tool_process.h"

#include "reposit_int/reposit_int.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace rp_bench {

namespace {

constexpr int rounds = 3;
constexpr double mib = 1024.0 * 1024.0;

// The process's resident bytes, from the kernel's count of its pages.
double resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    if (!statm)
        fail("cannot read /proc/self/statm");
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// What the child measured, in bytes, in the order it writes them.
struct resident_figures {
    double at_start = 0; // after rp_initialize, before the first rp_read
    double before = 0;   // the model read, before the first instance
    double built = 0;    // the largest, with an instance read
    double deleted = 0;  // the largest after a delete
    double closed = 0;   // after rp_close
};

} // namespace

int resident_child(long objects, const std::string& out_path) {
    setenv(directory_variable, work_dir().c_str(), 1);
    {
        const std::string text = instance_text("Big", shape::flat, objects);
        for (int round = 0; round < rounds; ++round)
            write_text("big_" + std::to_string(round) + ".def", text);
    }
    int status = 0;
    rp_initialize(work_path("messages.txt").c_str(), &status);
    expect(status, "rp_initialize");
    resident_figures f;
    f.at_start = resident_bytes();
    read_model();
    f.before = resident_bytes();
    for (int round = 0; round < rounds; ++round) {
        read_file("big_" + std::to_string(round) + ".def");
        f.built = std::max(f.built, resident_bytes());
        rp_delete("Big", &status);
        expect(status, "rp_delete");
        f.deleted = std::max(f.deleted, resident_bytes());
    }
    rp_close();
    f.closed = resident_bytes();
    std::error_code error;
    std::filesystem::remove_all(work_dir(), error);
    std::ofstream out(out_path, std::ios::trunc);
    out << f.at_start << ' ' << f.before << ' ' << f.built << ' ' << f.deleted << ' ' << f.closed
        << '\n';
    return out ? 0 : 1;
}

namespace {

void resident_memory(benchmark::State& state) {
    const long n = state.range(0);
    const std::string out = work_path("resident_" + std::to_string(n) + ".txt");
    resident_figures f;
    for (auto _ : state) {
        run_program(this_program(), {resident_flag + std::to_string(n), out});
        std::ifstream in(out);
        in >> f.at_start >> f.before >> f.built >> f.deleted >> f.closed;
        if (!in)
            fail("the resident memory child wrote no figures");
    }
    state.counters["start_MiB"] = f.at_start / mib;
    state.counters["before_MiB"] = f.before / mib;
    state.counters["built_MiB"] = f.built / mib;
    state.counters["deleted_MiB"] = f.deleted / mib;
    state.counters["closed_MiB"] = f.closed / mib;
    state.counters["deleted_per_before"] = f.deleted / f.before;
    state.counters["closed_over_start_MiB"] = (f.closed - f.at_start) / mib;
}

} // namespace

void register_resident_memory(long max_n) {
    auto* family = benchmark::RegisterBenchmark("resident_memory", resident_memory)
                       ->Unit(benchmark::kMillisecond)
                       ->UseRealTime()
                       ->Iterations(1);
    if (max_n < 100000)
        family->Arg(max_n);
    for (long n = 100000; n <= max_n; n *= 10)
        family->Arg(n);
}

} // namespace rp_bench
