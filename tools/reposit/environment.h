// SPDX-License-Identifier: Apache-2.0
// The process environment and scratch files the reposit tool needs around the library.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace reposit_tool {

// Sets the variable, or removes it when `value` is null.
void set_variable(const char* name, const char* value);

// The path the library forms for `file` from the directory variable's value: the directory
// less one trailing separator, the platform's separator and the file; the file alone
// without a directory.
std::string definition_path(const std::optional<std::string>& directory, const std::string& file);

// A file name in the system's temporary directory that no other process uses; the file is
// removed when the object goes away.
class scratch_file {
  public:
    explicit scratch_file(const char* purpose);
    ~scratch_file();
    scratch_file(const scratch_file&) = delete;
    scratch_file& operator=(const scratch_file&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The file's text (read in text mode), or empty when it does not exist.
std::string read_text_file(const std::string& path);

// Copies standard input into the file; false when it cannot be written.
bool copy_standard_input(const std::string& path);

// Every byte of the file, or of standard input for "-", read once and as it stands (no line
// end translated), so that a pipe or a FIFO gives its text one time; empty when it cannot
// be opened or read.
std::optional<std::string> read_input(const std::string& path);

// Writes `bytes` to the file as they stand; false when they did not all get there.
bool write_bytes(const std::string& path, std::string_view bytes);

} // namespace reposit_tool
