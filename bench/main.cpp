// SPDX-License-Identifier: Apache-2.0
// The benchmark program: one library cycle per process, the operations and their baselines,
// and at the end each operation's time as a multiple of its baseline.
//
//   rp_bench [--rp_max_n=N] [Google Benchmark flags]     N: largest size, 10^6 by default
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

// The console report, then the ratio of every "<op>/<N>" to its "<op>_baseline/<N>" and to
// its "<op>_floor/<N>".
class ratio_reporter : public benchmark::ConsoleReporter {
  public:
    // Colour is kept for a terminal; output sent to a file or pipe stays tabular but has no colour
    // codes.
    ratio_reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregates such as means and failed runs are left out. Repetitions share a name, so the
        // last one's time stands.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-36s %-10s %8s\n", "operation / reference", "reference", "ratio");
        for (const auto& [name, time] : times_)
            for (const char* kind : {"baseline", "floor"}) {
                // The suffix goes in before the size: "put_scalars/1000" splits at 11 and looks up
                // "put_scalars_baseline/1000". A name without a slash gives npos, which std::min
                // turns into the name's length, as substr would throw on npos.
                const auto split = name.find('/');
                const auto found = times_.find(name.substr(0, split) + "_" + kind +
                                               name.substr(std::min(split, name.size())));
                // A row without such a reference, the baselines themselves included, prints no
                // ratio.
                if (found != times_.end() && found->second > 0)
                    std::printf("%-36s %-10s %8.2f\n", name.c_str(), kind, time / found->second);
            }
    }

  private:
    // Time per iteration by full row name, in the run's own unit, so a ratio holds only between
    // rows of the same unit.
    std::map<std::string, double> times_;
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

} // namespace

int main(int argc, char** argv) {
    const long max_n = max_n_from(argc, argv);
    // Must precede read_model, because read_file passes the library this variable's name, not the
    // folder itself.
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
    rp_bench::register_editor_response(max_n);
    rp_bench::register_tool_commands(max_n);
    rp_bench::register_threads();
    rp_bench::register_reading(max_n);
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%s\n", index_heap.c_str());
    // Asked before rp_close, while the library is still open; the answer alone decides the exit
    // code once the benchmarks have run.
    const bool answered = rp_bench::no_index_declined();
    rp_close();
    std::error_code error;
    // With an error code argument a failed removal does not throw, and the result is ignored.
    std::filesystem::remove_all(rp_bench::work_dir(), error);
    return answered ? 0 : 1;
}
