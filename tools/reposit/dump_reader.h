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
// A dump is read only when it is whole: it ends with the total line and its line end, and
// the total is the sum of the memory lines. A text that stops short is named at the line where
// it stops.
std::optional<read_failure> read_dump(std::string_view text, dump_model& model);

// Whether `text` opens as a dump does, as far as it goes: an empty first line, then a head
// line (Template, Access or Instance and a space) or the total line, then the root object's
// line or the definition's end line. A dump cut short anywhere opens like one; a definition
// file would have to be written in the dump's own columns to.
bool opens_like_a_dump(std::string_view text);

} // namespace reposit_tool
