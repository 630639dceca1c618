// The reposit tool's commands: check, list and dump definition files through the public API.
#pragma once

#include "options.h"

namespace reposit_tool {

// Exit codes: 0 nothing reported or warnings only, 1 an error reported (or a warning, with
// --strict), 2 a file could not be opened or read in full (the library ran out of memory),
// the dump could not be created or written in full, or a scratch file failed. What they
// print on standard output is checked by the caller (run.h).
int run_check(const options& opts);
int run_list(const options& opts);
int run_dump(const options& opts);

} // namespace reposit_tool
