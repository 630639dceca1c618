// SPDX-License-Identifier: Apache-2.0
// Reads a dump file, as the library writes it on any platform, into a dump_model.
#pragma once

#include "dump_model.h"
#include "read_failure.h"

#include <optional>
#include <string_view>

namespace reposit_tool {

// Fills the empty `model` from `text` (LF or CR LF line ends, as the file's first line end
// shows). Nothing is guessed: the first line that does not follow the dump's layout ends the
// reading with its number.
std::optional<read_failure> read_dump(std::string_view text, dump_model& model);

} // namespace reposit_tool
