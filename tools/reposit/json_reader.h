// SPDX-License-Identifier: Apache-2.0
// Reads the JSON form of a dump (docs/json.md) back into a dump_model.
#pragma once

#include "dump_model.h"
#include "read_failure.h"

#include <optional>
#include <string_view>

namespace reposit_tool {

// Fills the empty `model` from `text`. Trees of any depth are read without recursion.
std::optional<read_failure> read_json(std::string_view text, dump_model& model);

} // namespace reposit_tool
