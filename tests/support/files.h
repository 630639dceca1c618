// SPDX-License-Identifier: Apache-2.0
// Test helpers for files: read and write whole files, compare text files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rp_test {

// The whole file as bytes, or an empty string when it cannot be read.
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
void write_file(const std::string& path, std::string_view bytes);

// CR LF line ends become LF, so files written in text mode compare alike on every platform.
std::string normalise_line_ends(std::string_view text);

// The file as text with LF line ends.
std::string read_text(const std::string& path);

// A file of the source tree's test data (tests/...).
std::string data_path(std::string_view relative);

// Definition lines of `depth` objects nested in one another, each followed by `inner`
// lines, then their `depth` EndObject lines. `name(level)` names the object at each level.
template <class Name>
std::string nested_object_lines(int depth, Name&& name, std::string_view inner = {}) {
    std::string text;
    for (int level = 0; level < depth; ++level)
        text.append("Object ").append(name(level)).append("\n").append(inner);
    for (int level = 0; level < depth; ++level)
        text += "EndObject\n";
    return text;
}

// The separator the library puts between the directory and a definition file's name.
char path_separator();

// Sets or, with a null value, unsets an environment variable.
void set_env(const char* name, const char* value);

// Limits the process's address space to `bytes`, so that larger heap requests fail; false
// where the platform offers no such limit.
bool limit_address_space(std::size_t bytes);

} // namespace rp_test
