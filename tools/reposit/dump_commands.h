// SPDX-License-Identifier: Apache-2.0
// The reposit tool's commands on dump files: json, diff and view.
#pragma once

#include "options.h"

namespace reposit_tool {

// Exit codes: 0 done (diff: equal), 1 diff: the dumps differ, 2 a file could not be read or
// written.
int run_dump_file_command(const options& opts);

} // namespace reposit_tool
