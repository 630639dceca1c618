// SPDX-License-Identifier: Apache-2.0
// Runs the checker in a child process: the library reads each file once per process and
// keeps its state until the process ends, so every new check needs a process of its own.
#pragma once

#include "environment.h"

#include <optional>
#include <string>
#include <vector>

namespace reposit_tool {

// This program's own path, for running it again; `argv0` when the system cannot tell.
std::string own_program(const char* argv0);

// `program check --format=gnu FILES...` running beside the caller, which collects what it
// printed with finish(); the child is waited for when the object goes away.
class check_child {
  public:
    check_child(const std::string& program, const std::vector<std::string>& files);
    ~check_child();
    check_child(const check_child&) = delete;
    check_child& operator=(const check_child&) = delete;

    // What the checker printed, or nothing when it could not be run or did not end well.
    std::optional<std::string> finish();

  private:
    scratch_file output_;
    bool started_ = false;
#ifdef _WIN32
    void* process_ = nullptr;
#else
    int pid_ = -1;
#endif
};

} // namespace reposit_tool
