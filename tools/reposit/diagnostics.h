// SPDX-License-Identifier: Apache-2.0
// Diagnostics of the message file taken apart, and printed one line each in the gnu format.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reposit_tool {

enum class severity { error, warning, note };

struct diagnostic {
    severity level = severity::error;
    std::string path; // the definition file as the library formed its path, or the dump file
    long line = 0;    // the library's line number; 0: the message cites no line
    long shown_line = 0, shown_column = 0; // where an editor shows it; 0: not known
    std::string text;                      // the detail lines joined on one line
    std::string tag;                       // "rp_read.11"; empty for what the tool finds itself
    std::vector<diagnostic> notes;         // the tool's notes on it
};

// The messages of a message file taken apart line by line, as the library writes them: a
// message begins at its tagged first line and ends at the empty line after it (or where the
// next begins). Lines outside a message are passed over.
class message_parser {
  public:
    // Takes one line, without its line end; the message it ends, if any.
    std::optional<diagnostic> take(std::string_view line);
    // The message still open, ended by the end of the file; none when the last one ended.
    std::optional<diagnostic> finish() { return std::exchange(open_, std::nullopt); }
    // Whether a message has begun and not yet ended.
    bool in_message() const { return open_.has_value(); }

  private:
    std::optional<diagnostic> open_;
};

// PATH:LINE:COLUMN: error: TEXT [TAG], or PATH: error: TEXT [TAG] without a line, and a
// PATH:LINE:COLUMN: note: TEXT line for each note. Without the editor's place, the line is
// the library's.
std::string gnu_line(const diagnostic& d);

// A warning or note of the tool's own, laid out as the library writes a reading message
// and tagged (reposit), with the library's line number.
std::string tool_block(const diagnostic& d);

} // namespace reposit_tool
