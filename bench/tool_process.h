// SPDX-License-Identifier: Apache-2.0
// The reposit program, or this program in one of its child modes, run as a child of the
// benchmarks, spawned without a shell between.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace rp_bench {

// Starts `program` with `arguments` (each passed as it stands, spaces and all), its
// standard streams as `actions` sets them; ends the run, after saying so, when it cannot.
pid_t start_program(const std::string& program, const std::vector<std::string>& arguments,
                    const posix_spawn_file_actions_t& actions);
// start_program of the reposit program.
pid_t start_tool(const std::vector<std::string>& arguments,
                 const posix_spawn_file_actions_t& actions);

// This program's own file, to run it in one of its child modes (suite.h).
const std::string& this_program();

// Waits for the child `pid`: its exit code, or -1 when a signal ended it.
int wait_for(pid_t pid);
// How a child ended, from what wait_for said, in words: "exit code 2", "a signal".
std::string ending(int code);

// Runs `program` with `arguments` to its end, its output thrown away; ends the run, after
// saying so, unless it exits with `expected`.
void run_program(const std::string& program, const std::vector<std::string>& arguments,
                 int expected = 0);
// run_program of the reposit program.
void run_tool(const std::vector<std::string>& arguments, int expected = 0);

} // namespace rp_bench
