// The process environment and scratch files the reposit tool needs around the library.
#pragma once

#include <string>

namespace reposit_tool {

// Sets the variable, or removes it when `value` is null.
void set_variable(const char* name, const char* value);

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

} // namespace reposit_tool
