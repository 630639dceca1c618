// SPDX-License-Identifier: Apache-2.0
// Each input of the reposit tool read once: a named file, a FIFO or standard input ("-"),
// so that whoever needs its bytes later (the library through a scratch copy, the outline,
// the model, a dump reader) sees what was read, and a pipe is never opened a second time.
#pragma once

#include <optional>
#include <string>

namespace reposit_tool {

// Bytes as they are, or text with the platform's line ends read as "\n".
enum class input_mode { bytes, text };

// The bytes of input `name` ("-" is standard input), or nothing when it cannot be opened
// or read to its end.
std::optional<std::string> read_input(const std::string& name, input_mode mode = input_mode::bytes);

} // namespace reposit_tool
