// SPDX-License-Identifier: Apache-2.0
// The process environment and scratch files the reposit tool needs around the library.
#include "environment.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace reposit_tool {

// Hides the platform differences in environment variables and paths, and manages scratch files. A
// scratch_file only chooses a name in the scratch folder: nothing is on disk until somebody writes
// to its path, for example with write_bytes, and the destructor removes what is there. shown_as
// then replaces that path in messages.
void set_variable(const char* name, const char* value) {
#ifdef _WIN32
    // On Windows an empty value removes the variable.
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

std::string definition_path(const std::optional<std::string>& directory, const std::string& file) {
#ifdef _WIN32
    constexpr char separator = '\\';
#else
    constexpr char separator = '/';
#endif
    std::string path = directory.value_or("");
    // Both "/data/" and "/data" give "/data/a" for the file "a".
    if (!path.empty() && path.back() == separator)
        path.pop_back();
    return path.empty() ? file : path + separator + file;
}

namespace {

#ifdef _WIN32
constexpr const char* scratch_variable = "TMP";
#else
constexpr const char* scratch_variable = "TMPDIR";
#endif

std::filesystem::path scratch_folder() {
    std::error_code error;
    // With an error code the call reports a missing directory instead of throwing, and the
    // variable's value is used as it stands.
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (!error)
        return folder;
    const char* const named = std::getenv(scratch_variable);
    return named && *named ? std::filesystem::path(named) : std::filesystem::path(".");
}

} // namespace

std::string scratch_folder_shown() {
    return "'" + scratch_folder().string() + "' (" + scratch_variable + ")";
}

scratch_file::scratch_file(const char* purpose) {
    std::random_device entropy;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The clock is mixed in because a random_device may be deterministic on some platforms.
    std::mt19937_64 random(entropy() ^ static_cast<unsigned long long>(stamp));
    path_ = (scratch_folder() /
             ("reposit-" + std::string(purpose) + "-" + std::to_string(random()) + ".txt"))
                .string();
}

// Allocates nothing, since it also runs while an allocation failure unwinds.
scratch_file::~scratch_file() {
    // The result is ignored, as the file may never have been created.
    std::remove(path_.c_str());
}

std::string shown_as(std::string text, const std::string& copy, const std::string& shown) {
    // An empty search text would match at every position.
    if (copy.empty() || copy == shown)
        return text;
    // Continues behind the inserted name, so a name that contains the copy's path is not replaced
    // again.
    for (std::size_t at = 0; (at = text.find(copy, at)) != text.npos; at += shown.size())
        text.replace(at, copy.size(), shown);
    return text;
}

bool write_bytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error still shows in the result.
    out.close();
    return static_cast<bool>(out);
}

} // namespace reposit_tool
