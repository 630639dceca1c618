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

// The folder scratch files go to, as the tool's messages name it: "'/tmp' (TMPDIR)", with the
// variable that chooses it. It is the system's temporary directory, or the variable's value
// when that is no directory, so that the files fail there and the message says where.
std::string scratch_folder_shown();

// A file name in the scratch folder that no other process uses; the file is removed when
// the object goes away.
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

// `text` with every mention of the scratch copy `copy` shown as the input's name `shown`, as
// the tool's messages name it.
std::string shown_as(std::string text, const std::string& copy, const std::string& shown);

// Writes `bytes` to the file as they stand; false when they did not all get there.
bool write_bytes(const std::string& path, std::string_view bytes);

} // namespace reposit_tool
