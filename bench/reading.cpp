// SPDX-License-Identifier: Apache-2.0
// The reading rows: rp_read of one file of N items, each a template, an access and an
// instance of two objects (narrow) or of two objects with ten more Reals each (wide), beside
// the plain pass over the same bytes that any reader must make.
#include "instance.h"
#include "model.h"
#include "suite.h"

#include "core/index_keys.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace rp_bench {

namespace {

constexpr int wide_extra_reals = 10;

struct model_file {
    std::string name;
    std::vector<std::string> stems;
    std::size_t bytes = 0;
};

// A file of `items` triples under names no earlier run used.
model_file write_model_file(long items, int extra_reals) {
    model_file file{unique_name("R") + ".def", {}, 0};
    std::string text;
    for (long i = 0; i < items; ++i) {
        file.stems.push_back(unique_name("S"));
        text += definition_triple_text(file.stems.back(), extra_reals);
    }
    file.bytes = text.size();
    write_text(file.name, text);
    return file;
}

void read_items(benchmark::State& state, int extra_reals) {
    const long n = state.range(0);
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const model_file file = write_model_file(n, extra_reals);
        bytes += file.bytes;
        state.ResumeTiming();
        read_file(file.name);
        state.PauseTiming();
        for (const std::string& stem : file.stems)
            delete_instance(stem + "_i");
        std::remove(work_path(file.name).c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    per_item(state, n);
}

// Reads the file whole, splits it into lines and the lines into tokens, hashes each token as
// the indexes hash names.
std::uint64_t plain_pass(const std::string& path, std::string& buffer) {
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    std::fseek(file, 0, SEEK_END);
    buffer.resize(static_cast<std::size_t>(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    buffer.resize(std::fread(buffer.data(), 1, buffer.size(), file));
    std::fclose(file);
    std::uint64_t sum = 0;
    const char* c = buffer.data();
    const char* const end = c + buffer.size();
    while (c != end) {
        while (c != end && *c != '\n') {
            while (c != end && (*c == ' ' || *c == '\t'))
                ++c;
            const char* const token = c;
            while (c != end && *c != ' ' && *c != '\t' && *c != '\n')
                ++c;
            if (c != token)
                sum += rp::index::name_hash(
                    std::string_view(token, static_cast<std::size_t>(c - token)));
        }
        if (c != end)
            ++c;
    }
    return sum;
}

void plain_pass_over_items(benchmark::State& state, int extra_reals) {
    const long n = state.range(0);
    const model_file file = write_model_file(n, extra_reals);
    const std::string path = work_path(file.name);
    std::string buffer;
    for (auto _ : state)
        benchmark::DoNotOptimize(plain_pass(path, buffer));
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(file.bytes * state.iterations()));
    per_item(state, n);
}

} // namespace

void register_reading(long max_n) {
    add_benchmark("read_narrow", max_n, [](benchmark::State& s) { read_items(s, 0); });
    add_benchmark("read_narrow_baseline", max_n,
                  [](benchmark::State& s) { plain_pass_over_items(s, 0); });
    add_benchmark("read_wide", max_n, [](benchmark::State& s) { read_items(s, wide_extra_reals); });
    add_benchmark("read_wide_baseline", max_n,
                  [](benchmark::State& s) { plain_pass_over_items(s, wide_extra_reals); });
}

} // namespace rp_bench
