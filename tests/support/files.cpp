// SPDX-License-Identifier: Apache-2.0
// Test helpers for files: read and write whole files, compare text files.
#include "support/files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace rp_test {

// Moves whole files to and from strings in binary mode, so bytes pass unchanged; only read_text
// folds line ends, by passing read_file's result through normalise_line_ends. The second half is
// chosen by platform. There, set_env and limit_address_space change the whole process, so their
// effect outlasts the call.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) {
    // Tests by opening for reading, so a file without read permission counts as absent.
    return std::ifstream(path).good();
}

void write_file(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string normalise_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Drops a CR only directly before LF: "a\r\r\nb" gives "a\r\nb", and a final lone CR stays.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out.push_back(text[i]);
    return out;
}

std::string read_text(const std::string& path) {
    return normalise_line_ends(read_file(path));
}

std::string data_path(std::string_view relative) {
    return std::string(RP_TEST_DATA_DIR) + "/" + std::string(relative);
}

} // namespace rp_test

// The platform's own conventions, stated here independently of the library's.
#ifdef _WIN32
namespace rp_test {

char path_separator() {
    return '\\';
}

void set_env(const char* name, const char* value) {
    // An empty value removes the variable here, so null and "" act alike.
    _putenv_s(name, value ? value : "");
}

bool limit_address_space(std::size_t) {
    return false;
}

} // namespace rp_test
#else
#include <sys/resource.h>

namespace rp_test {

char path_separator() {
    return '/';
}

void set_env(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

bool limit_address_space(std::size_t bytes) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    // Only the soft limit changes; a value above the hard limit kept from getrlimit makes
    // setrlimit fail.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

} // namespace rp_test
#endif
