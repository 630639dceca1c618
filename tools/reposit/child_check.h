// SPDX-License-Identifier: Apache-2.0
// Runs the checker in a child process: the library reads each file once per process and
// keeps its state until the process ends, so every new check needs a process of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace reposit_tool {

// This program's own path, for running it again; `argv0` when the system cannot tell.
std::string own_program(const char* argv0);

// What `program check --format=gnu FILES...` printed, or nothing when it could not be run.
std::optional<std::string> run_check_child(const std::string& program,
                                           const std::vector<std::string>& files);

} // namespace reposit_tool
