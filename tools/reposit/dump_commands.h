// SPDX-License-Identifier: Apache-2.0
// The reposit tool's commands on dump files: json, diff and view.
#pragma once

#include "options.h"

namespace reposit_tool {

// Exit codes: 0 done (diff: equal), 1 diff: the dumps differ, 2 a file could not be read or
// written. `argv0` finds this program again, for diff to read a second definition file.
int run_dump_file_command(const options& opts, const char* argv0);

} // namespace reposit_tool
