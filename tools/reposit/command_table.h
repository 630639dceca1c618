// SPDX-License-Identifier: Apache-2.0
// The reposit commands, one row each: --help prints its usage lines and descriptions from
// them, the parsers know a command by its name from them and the tool runs a command by its
// row's handler, so no command goes unlisted and none is dispatched a second way.
#pragma once

#include "options.h"

#include <string>
#include <string_view>

namespace reposit_tool {

// Runs a command with its parsed options and returns the exit status; `argv0` is how the tool
// was started, for the commands that run it again in a child process.
using command_handler = int (*)(const options& opts, const char* argv0);

struct command_row {
    std::string_view name;
    command what;
    std::string_view synopsis;    // what follows "reposit NAME " in the usage lines
    std::string_view description; // one or more lines, each ending in a line feed
    command_handler run;
};

// The row of the command of that name, or null.
const command_row* command_named(std::string_view name);
// The row of that command, or null for --help and --version, which have none.
const command_row* command_row_of(command what);

// What --help prints: every command's usage line and description, the options, the exit
// statuses.
std::string help_text();

} // namespace reposit_tool
