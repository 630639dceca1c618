// SPDX-License-Identifier: Apache-2.0
// The reposit tool's commands: check, list and dump definition files through the public API.
#pragma once

#include "options.h"

#include <optional>
#include <string>
#include <string_view>

namespace reposit_tool {

// Exit codes: 0 nothing reported or warnings only, 1 an error reported (or a warning, with
// --strict), 2 a file could not be opened or read in full (the library ran out of memory),
// the dump could not be created or written in full, or a scratch file failed. What they
// print on standard output is checked by the caller (run.h).
int run_check(const options& opts);
int run_list(const options& opts);
int run_dump(const options& opts);

// The dump of every kind that the library writes for one definition file's `bytes`, read in
// this process as `dump` reads it, its diagnostics on standard error with the file shown as
// `shown`; `result` is the exit code `dump` would give. Empty when no dump was written.
std::optional<std::string> dump_of_definitions(std::string_view bytes, const std::string& shown,
                                               int& result);

} // namespace reposit_tool
