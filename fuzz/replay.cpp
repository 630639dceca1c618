// SPDX-License-Identifier: Apache-2.0
// Replays saved fuzz inputs through a harness without libFuzzer, so that every build can run
// the corpora as ordinary tests: each argument is an input file or a directory whose files
// are inputs, run in name order. The name of each input goes to standard error before it
// runs, so that a failure, a sanitizer report or a valgrind error follows the name of the
// input that caused it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The input files that the arguments name; empty after printing why when an argument names
// nothing that can be read.
std::vector<std::filesystem::path> inputs_named(int argc, char** argv) {
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path argument = argv[i];
        std::error_code error;
        if (std::filesystem::is_regular_file(argument, error)) {
            inputs.push_back(argument);
            continue;
        }
        std::filesystem::directory_iterator entries(argument, error);
        if (error) {
            std::fprintf(stderr, "no input file or directory: %s\n", argv[i]);
            return {};
        }
        for (const std::filesystem::directory_entry& entry : entries)
            if (entry.is_regular_file(error))
                inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

bool read_input(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::filesystem::path> inputs = inputs_named(argc, argv);
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s <input file or directory>... (naming at least one input)\n",
                     argv[0]);
        return 2;
    }
    std::vector<std::uint8_t> bytes;
    for (const std::filesystem::path& input : inputs) {
        std::fprintf(stderr, "%s\n", input.string().c_str());
        if (!read_input(input, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", input.string().c_str());
            return 2;
        }
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%s inputs replayed\n", std::to_string(inputs.size()).c_str());
    return 0;
}
