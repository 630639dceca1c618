// SPDX-License-Identifier: Apache-2.0
// The reposit commands, one row each: --help prints its usage lines and descriptions from
// them, and the parsers know a command by its name from them, so no command goes unlisted.
#pragma once

#include "options.h"

#include <string>
#include <string_view>

namespace reposit_tool {

struct command_row {
    std::string_view name;
    command what;
    std::string_view synopsis;    // what follows "reposit NAME " in the usage lines
    std::string_view description; // one or more lines, each ending in a line feed
};

// The row of the command of that name, or null.
const command_row* command_named(std::string_view name);

// What --help prints: every command's usage line and description, the options, the exit
// statuses.
std::string help_text();

} // namespace reposit_tool
