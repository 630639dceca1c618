// SPDX-License-Identifier: Apache-2.0
// Reads a saved file, as rp_save writes it, into a dump_model: its instances with their values
// and the memory figures the library charges for them, as the dump of the restored instances
// shows them.
#pragma once

#include "dump_model.h"
#include "read_failure.h"

#include <optional>
#include <string_view>

namespace reposit_tool {

// Whether `text` opens as a saved file does: its first line names the format, whatever version.
bool opens_like_a_saved_file(std::string_view text);

// Fills the empty `model` from `text` by the format's rules (docs/saved.md): a saved file of
// another version, one cut short or malformed is named at its first line that breaks them.
// The templates the instances name are not in the file and not checked here.
std::optional<read_failure> read_saved(std::string_view text, dump_model& model);

} // namespace reposit_tool
