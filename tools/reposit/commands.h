// SPDX-License-Identifier: Apache-2.0
// The reposit tool's commands: check, list and dump definition files through the public API.
#pragma once

#include "options.h"

namespace reposit_tool {

// Exit codes: 0 nothing reported or warnings only, 1 an error reported (or a warning, with
// --strict), 2 a file could not be opened or read, or the dump could not be created or
// written in full.
int run_check(const options& opts);
int run_list(const options& opts);
int run_dump(const options& opts);

} // namespace reposit_tool
