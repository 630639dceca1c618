// SPDX-License-Identifier: Apache-2.0
// Writes a dump_model back as dump text, byte for byte as the library would have written it.
#pragma once

#include "dump_model.h"

#include <string>
#include <string_view>

namespace reposit_tool {

// The whole dump, with the model's line ends.
std::string write_dump(const dump_model& model);

// What a text-mode stream on Windows makes of the text: a CR before every LF.
std::string with_crlf(std::string_view text);

} // namespace reposit_tool
