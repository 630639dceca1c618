// SPDX-License-Identifier: Apache-2.0
// What both fuzz harnesses share: a scratch directory for definition files and the checks
// that end the process (so libFuzzer reports the input) when the repository is broken.
#include "session.h"

#include "core/consistency.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace rp_fuzz {

namespace {

// Empty until start_session assigns it; a file name joined to it before then would resolve against
// the current directory.
std::filesystem::path& scratch() {
    static std::filesystem::path directory;
    return directory;
}

// Runs as an exit handler, so it takes the error_code overload: an exception leaving it would end
// the process through std::terminate.
void remove_scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch(), ignored);
}

// A new directory of its own under the system's temporary directory.
std::filesystem::path make_scratch() {
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    require(!error, "no temporary directory");
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            temporary / ("rp_fuzz_" + std::to_string(entropy()));
        // False without an error when the name already exists, so a directory made by another
        // process is never shared: the loop draws another number.
        if (std::filesystem::create_directory(candidate, error))
            return candidate;
    }
    // Aborts, so the return below only satisfies the compiler.
    require(false, "no scratch directory");
    return {};
}

} // namespace

void start_session() {
    static bool started = false;
    if (started)
        return;
    started = true;
    scratch() = make_scratch();
    // Registered after scratch() has built its static path: exit runs these in reverse order, so
    // the handler still finds the path alive.
    std::atexit(remove_scratch);
    rp_test::set_env(directory_variable, scratch().string().c_str());
    int status = -1;
    rp_initialize(null_device, &status);
    require(status == 0, "rp_initialize failed");
}

void write_definition(const std::string& file_name, std::string_view bytes) {
    // Truncation keeps the tail of a longer earlier input out of this one; binary mode keeps line
    // ends as given.
    std::ofstream file(scratch() / file_name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    require(file.good(), "definition file not written");
}

std::string scratch_path(const std::string& file_name) {
    return (scratch() / file_name).string();
}

void require(bool holds, std::string_view what) {
    if (holds)
        return;
    // The precision bounds the print, as a string_view need not end in a null.
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    // Abort skips exit handlers, so the scratch directory stays behind after a failed check.
    std::abort();
}

void require_consistent(std::string_view after) {
    const std::vector<std::string> problems = rp::consistency_problems();
    if (problems.empty())
        return;
    // Every problem is printed first, because require ends the process.
    for (const std::string& problem : problems)
        std::fprintf(stderr, "after %.*s: %s\n", static_cast<int>(after.size()), after.data(),
                     problem.c_str());
    require(false, "repository inconsistent");
}

} // namespace rp_fuzz
