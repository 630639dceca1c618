// SPDX-License-Identifier: Apache-2.0
// The language server's messages on a byte stream: a Content-Length header, an empty line
// and that many bytes of JSON.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace reposit_tool {

// The next message's body; empty at the end of the stream or after a header that cannot be
// read (the stream is then failed, as no later message can be found reliably).
std::optional<std::string> read_message(std::istream& in);

// Writes one message and flushes it; false when the stream failed.
bool write_message(std::ostream& out, const std::string& body);

} // namespace reposit_tool
