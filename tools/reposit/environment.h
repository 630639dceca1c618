// SPDX-License-Identifier: Apache-2.0
// The process environment and scratch files the reposit tool needs around the library.
#pragma once

#include <cstddef>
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

// How a scratch file lives. `named`: a name that the caller, and whoever it hands the name
// to, creates and opens the file by. `open`: the file is made and held open at once, and where
// an open file can lose its name and still be opened again by the path of its descriptor
// (Linux), its name is given up at once, so that nothing of it stays in the folder however
// the process ends; elsewhere it keeps its name, as a named one.
enum class scratch_use { named, open };

// A file in the scratch folder that no other process uses, named
// "reposit-PURPOSE-PID-RANDOM.txt" after the process that made it. The file is removed when
// the object goes away, or when the process ends by SIGTERM, SIGINT or SIGHUP (Ctrl-C, Ctrl-Break
// or a closed console on Windows) while it has its name. The first one a process makes also
// removes the scratch files of processes that no longer run, once an hour old.
class scratch_file {
  public:
    explicit scratch_file(const char* purpose, scratch_use use = scratch_use::named);
    ~scratch_file();
    scratch_file(const scratch_file&) = delete;
    scratch_file& operator=(const scratch_file&) = delete;
    // The path to create or open the file by: its name, or the path of its descriptor.
    const std::string& path() const { return path_; }
    // Whether the file still has its name in the scratch folder.
    bool named() const { return !name_.empty(); }

  private:
    std::string path_;
    std::string name_; // empty once the name is given up
    int descriptor_ = -1;
    int slot_ = -1; // where the signal handlers find the name
};

// `text` with every mention of the scratch copy `copy` shown as the input's name `shown`, as
// the tool's messages name it.
std::string shown_as(std::string text, const std::string& copy, const std::string& shown);

// Whether the system would give the process `bytes` of memory more at once, now. It asks
// for them and gives them back at once, beside the heap, whose own arrangement the question
// leaves as it was.
bool memory_at_hand(std::size_t bytes);

// Writes `bytes` to the file as they stand; false when they did not all get there.
bool write_bytes(const std::string& path, std::string_view bytes);

} // namespace reposit_tool
