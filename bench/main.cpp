// SPDX-License-Identifier: Apache-2.0
// The benchmark program: one library cycle per process, the operations and their baselines,
// and at the end each operation's time as a multiple of its baseline.
//
//   rp_bench [--rp_max_n=N] [Google Benchmark flags]     N: largest size, 10^6 by default
#include "baselines.h"
#include "model.h"
#include "suite.h"

#include "reposit_int/reposit_int.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// The console report; then the ratio of every "<op>/<N>" to its "<op>_baseline/<N>", its
// "<op>_floor/<N>" and its "<op>_heap/<N>", and of every row's time per item to the time per
// item of the records' floor at the same N.
class ratio_reporter : public benchmark::ConsoleReporter {
  public:
    // Colour is kept for a terminal; output sent to a file or pipe stays tabular but has no colour
    // codes.
    ratio_reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
                const auto item = run.counters.find("per_item");
                if (item != run.counters.end())
                    per_item_[run.benchmark_name()] = item->second.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %-10s %8s\n", "operation / reference", "reference", "ratio");
        for (const auto& [name, time] : times_)
            for (const char* kind : {"baseline", "floor", "heap"}) {
                const auto found = times_.find(reference(name, std::string("_") + kind));
                if (found != times_.end() && found->second > 0)
                    std::printf("%-44s %-10s %8.2f\n", name.c_str(), kind, time / found->second);
            }
        std::printf("\n%-44s %12s\n", "per item / records floor per item", "ratio");
        for (const auto& [name, item] : per_item_) {
            const auto split = name.find('/');
            if (split == std::string::npos)
                continue;
            const auto floor = per_item_.find(records_floor + name.substr(split));
            if (floor != per_item_.end() && floor->second > 0)
                std::printf("%-44s %12.2f\n", name.c_str(), item / floor->second);
        }
    }

  private:
    // The row the records' floor (rows of the job beside it) measures per item.
    static constexpr const char* records_floor = "build_store_read_floor";

    // "<op><suffix>/<N>..." for the row "<op>/<N>...".
    static std::string reference(const std::string& name, const std::string& suffix) {
        const auto split = std::min(name.find('/'), name.size());
        return name.substr(0, split) + suffix + name.substr(split);
    }

    std::map<std::string, double> times_, per_item_;
};

// Takes the program's own flag out of argv and closes the gap, so that benchmark::Initialize sees
// only the rest. The last flag given wins, and text that is no number gives 0.
long max_n_from(int& argc, char** argv) {
    long max_n = 1000000;
    constexpr const char flag[] = "--rp_max_n=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, sizeof flag - 1) == 0)
            max_n = std::atol(argv[i] + sizeof flag - 1);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return max_n;
}

// Runs the child mode the first argument names; false when it names none.
bool run_child_mode(int argc, char** argv, int& exit_code) {
    if (argc < 2)
        return false;
    const std::string first = argv[1];
    if (first == rp_bench::plain_pass_flag) {
        exit_code = rp_bench::plain_pass_over({argv + 2, argv + argc}) ? 0 : 1;
        return true;
    }
    if (first.starts_with(rp_bench::resident_flag) && argc == 3) {
        exit_code = rp_bench::resident_child(
            std::atol(first.c_str() + std::strlen(rp_bench::resident_flag)), argv[2]);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (int exit_code = 0; run_child_mode(argc, argv, exit_code))
        return exit_code;
    const long max_n = max_n_from(argc, argv);
    setenv(rp_bench::directory_variable, rp_bench::work_dir().c_str(), 1);
    int status = 0;
    rp_initialize(rp_bench::work_path("messages.txt").c_str(), &status);
    rp_bench::expect(status, "rp_initialize");
    rp_bench::read_model();
    const std::string index_heap = rp_bench::measure_index_heap(max_n);
    rp_bench::register_index_recovery(max_n);
    rp_bench::register_operations(max_n);
    rp_bench::register_baselines(max_n);
    rp_bench::register_build_store_read(max_n);
    rp_bench::register_scale(max_n);
    rp_bench::register_dump_file(max_n);
    rp_bench::register_saved_files(max_n);
    rp_bench::register_editor_response(max_n);
    rp_bench::register_tool_commands(max_n);
    rp_bench::register_threads();
    rp_bench::register_reading(max_n);
    rp_bench::register_resident_memory(max_n);
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%s\n", index_heap.c_str());
    const bool answered = rp_bench::no_index_declined();
    rp_close();
    std::error_code error;
    std::filesystem::remove_all(rp_bench::work_dir(), error);
    return answered ? 0 : 1;
}
