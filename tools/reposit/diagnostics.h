// SPDX-License-Identifier: Apache-2.0
// Diagnostics of the message file taken apart, and printed one line each in the gnu format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reposit_tool {

enum class severity { error, warning };

struct diagnostic {
    severity level = severity::error;
    std::string path; // the definition file as the library formed its path, or the dump file
    long line = 0;    // 0: the message cites no line
    std::string text; // the detail lines joined on one line
    std::string tag;  // "rp_read.11"; empty for what the tool finds itself
};

// The messages of a message file, in order. Lines outside a message are passed over.
std::vector<diagnostic> parse_messages(std::string_view messages);

// PATH:LINE: error: TEXT [TAG], or PATH: error: TEXT [TAG] without a line.
std::string gnu_line(const diagnostic& d);

// A warning of the tool's own, laid out as the library writes a reading warning.
std::string warning_block(const diagnostic& d);

} // namespace reposit_tool
