// SPDX-License-Identifier: Apache-2.0
// How the benchmarks register: one family per operation, N = 10^3 and up, complexity fitted.
#include "suite.h"

namespace rp_bench {

void add_benchmark(const char* name, long max_n, std::function<void(benchmark::State&)> body) {
    auto* family =
        benchmark::RegisterBenchmark(name, [body](benchmark::State& state) { body(state); });
    for (long n = 1000; n <= max_n; n *= 10)
        family->Arg(n);
    family->Unit(benchmark::kMillisecond)->Complexity(benchmark::oAuto)->UseRealTime();
}

void per_item(benchmark::State& state, long items) {
    state.SetComplexityN(items);
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(items),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

} // namespace rp_bench
