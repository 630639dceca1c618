// What both fuzz harnesses share: a scratch directory for definition files and the checks
// that end the process (so libFuzzer reports the input) when the repository is broken.
#include "session.h"

#include "core/consistency.h"
#include "reposit_int/reposit_int.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace rp_fuzz {

namespace {

std::filesystem::path& scratch() {
    static std::filesystem::path directory;
    return directory;
}

void remove_scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch(), ignored);
}

} // namespace

void start_session() {
    static bool started = false;
    if (started)
        return;
    started = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "rp_fuzz_XXXXXX").string();
    require(mkdtemp(pattern.data()) != nullptr, "no scratch directory");
    scratch() = pattern;
    std::atexit(remove_scratch);
    setenv(directory_variable, pattern.c_str(), 1);
    int status = -1;
    rp_initialize("/dev/null", &status);
    require(status == 0, "rp_initialize failed");
}

void write_definition(const std::string& file_name, std::string_view bytes) {
    std::ofstream file(scratch() / file_name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    require(file.good(), "definition file not written");
}

void require(bool holds, std::string_view what) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

void require_consistent(std::string_view after) {
    const std::vector<std::string> problems = rp::consistency_problems();
    if (problems.empty())
        return;
    for (const std::string& problem : problems)
        std::fprintf(stderr, "after %.*s: %s\n", static_cast<int>(after.size()), after.data(),
                     problem.c_str());
    require(false, "repository inconsistent");
}

} // namespace rp_fuzz
