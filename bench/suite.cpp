// SPDX-License-Identifier: Apache-2.0
// How the benchmarks register: one family per operation, N = 10^3 and up, complexity fitted;
// or rows compared side by side, size by size.
#include "suite.h"

#include <utility>

namespace rp_bench {

namespace {

benchmark::internal::Benchmark* registered(const std::string& name,
                                           std::function<void(benchmark::State&)> body) {
    return benchmark::RegisterBenchmark(name.c_str(),
                                        [body](benchmark::State& state) { body(state); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

void add_benchmark(const char* name, long max_n, std::function<void(benchmark::State&)> body) {
    auto* family = registered(name, std::move(body));
    for (long n = 1000; n <= max_n; n *= 10)
        family->Arg(n);
    family->Complexity(benchmark::oAuto);
}

void add_side_by_side(const std::vector<row>& rows, long max_n) {
    for (long n = 1000; n <= max_n; n *= 10)
        for (const row& each : rows)
            registered(each.name, each.body)->Arg(n);
}

void per_item(benchmark::State& state, long items) {
    state.SetComplexityN(items);
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(items),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

} // namespace rp_bench
