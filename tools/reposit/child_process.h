// SPDX-License-Identifier: Apache-2.0
// Runs the tool again in a child process and collects what it prints: the library reads each
// file once per process and keeps its state until the process ends, so every new check, and
// every model beside the one this process read, needs a process of its own.
#pragma once

#include "environment.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace reposit_tool {

// This program's own path, for running it again; `argv0` when the system cannot tell.
std::string own_program(const char* argv0);

// `program ARGUMENTS...` running beside the caller, its standard input the file `input` or
// else the null device, its standard output caught for finish(), its standard error caught
// for errors() or, when not asked for, the null device. The child is waited for when the
// object goes away.
class tool_child {
  public:
    tool_child(const std::string& program, const std::vector<std::string>& arguments,
               bool keep_errors = false, const std::string& input = {});
    ~tool_child();
    tool_child(const tool_child&) = delete;
    tool_child& operator=(const tool_child&) = delete;

    // What the child printed on standard output, or nothing when it could not be run or did
    // not end with one of the tool's exit codes (0 to 2); failure() then says which.
    std::optional<std::string> finish();
    // Why finish() gave nothing: the child could not be started (and the system's reason),
    // or how it ended.
    const std::string& failure() const { return failure_; }

    // Ends the child at once, from any thread, when it has not been waited for yet: a
    // finish() running elsewhere then returns.
    void stop();

    // After finish(): the child's exit code, and what it printed on standard error when kept.
    int exit_code() const { return code_; }
    std::optional<std::string> errors() const;

  private:
    // Waits for the child; its exit code, or none when it did not exit (failure_ says how).
    std::optional<int> wait();
    scratch_file output_;
    std::unique_ptr<scratch_file> errors_; // none: standard error goes to the null device
    bool started_ = false;                 // set once, by the constructor
    bool finished_ = false;                // finish() has waited
    int code_ = -1;
    std::string failure_;
    // stop() ends the child only while it is not reaped: its process id (or handle) names no
    // other process until then.
    std::mutex reaping_;
    bool reaped_ = false;
#ifdef _WIN32
    void* process_ = nullptr;
#else
    int pid_ = -1;
#endif
};

} // namespace reposit_tool
