// SPDX-License-Identifier: Apache-2.0
// Diagnostics of the message file taken apart, and printed one line each in the gnu format.
#include "diagnostics.h"

#include <cctype>
#include <optional>

namespace reposit_tool {

namespace {

// Where the tag of a message's first line starts: the library puts it in column 60.
constexpr std::size_t tag_column = 59;
// Both headings must stay shorter than tag_column, since tool_block pads them with a resize that
// would cut a longer one.
constexpr std::string_view warning_heading = "  %% Warning while reading data definition. ";
constexpr std::string_view note_heading = "   - Note on the message above. ";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The tag of a message's first line, "rp_read.11" of "... (rp_read.11)"; empty when the
// line begins no message.
std::string_view tag_of(std::string_view line) {
    // The two prefixes differ in one character: a space and three percent signs for an error, two
    // spaces and two percent signs for a warning.
    if (!(line.starts_with(" %%% ") || line.starts_with("  %% ")) || !line.ends_with(')'))
        return {};
    const std::size_t open = line.rfind('(');
    if (open == std::string_view::npos)
        return {};
    // The 2 drops both parentheses: "(rp_read.11)" is 12 characters long and leaves the 10 of
    // "rp_read.11".
    const std::string_view tag = line.substr(open + 1, line.size() - open - 2);
    const std::size_t dot = tag.rfind('.');
    // A dot followed only by digits is required, so ordinary text in parentheses, or the tool's
    // own "(reposit)", does not begin a message.
    if (dot == std::string_view::npos || dot + 1 == tag.size())
        return {};
    for (const char c : tag.substr(dot + 1))
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return {};
    return tag;
}

// The path is a view into the line being parsed, so it must be copied before that line goes away,
// as take does.
struct cited_line {
    long number;
    std::string_view path;
};

// "Line 7 of file "PATH"." of the reading messages.
std::optional<cited_line> cited(std::string_view detail) {
    constexpr std::string_view before = "Line ", middle = " of file \"", after = "\".";
    if (!detail.starts_with(before) || !detail.ends_with(after))
        return std::nullopt;
    const std::size_t digits_end = detail.find(middle);
    if (digits_end == std::string_view::npos)
        return std::nullopt;
    long number = 0;
    for (const char c : detail.substr(before.size(), digits_end - before.size())) {
        // The limit is tested before the multiplication, so the number can reach at most
        // 1,000,000,009 and still fits a 32-bit long.
        if (!std::isdigit(static_cast<unsigned char>(c)) || number > 100'000'000)
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    const std::size_t path_start = digits_end + middle.size();
    // In a detail ending `of file ".` the one quote matches both middle and after; without this
    // test the length below would wrap around.
    if (path_start + after.size() > detail.size())
        return std::nullopt;
    return cited_line{number, detail.substr(path_start, detail.size() - after.size() - path_start)};
}

// The first quoted text of a detail: the file of the messages that cite no line.
std::string_view quoted(std::string_view detail) {
    // Searching from both ends keeps quotes inside a path; a lone quote is found by both searches
    // and gives an empty result.
    const std::size_t open = detail.find('"');
    const std::size_t close = detail.rfind('"');
    if (open == std::string_view::npos || close == open)
        return {};
    return detail.substr(open + 1, close - open - 1);
}

} // namespace

std::optional<diagnostic> message_parser::take(std::string_view line) {
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    if (const std::string_view tag = tag_of(line); !tag.empty()) {
        // The open message has to be taken out before emplace replaces it. The caller gets the
        // previous message here, while the new one waits for its own end.
        std::optional<diagnostic> ended = finish();
        open_.emplace();
        open_->level = line.starts_with("  %%") ? severity::warning : severity::error;
        open_->tag = tag;
        return ended;
    }
    if (!open_)
        return std::nullopt;
    if (line.empty())
        return finish();
    diagnostic& d = *open_;
    const std::string_view detail = trimmed(line);
    // Only the first citation sets the place, and it stays out of the text; a later one is joined
    // to the text like other details.
    if (const std::optional<cited_line> at = cited(detail); at && d.line == 0) {
        d.line = at->number;
        d.path = at->path;
        return std::nullopt;
    }
    // Only the first detail line is searched for a path, and a citation further down replaces what
    // it gave.
    if (d.line == 0 && d.text.empty())
        d.path = quoted(detail);
    if (!detail.empty())
        d.text.append(d.text.empty() ? "" : " ").append(detail);
    return std::nullopt;
}

namespace {

std::string_view level_word(severity level) {
    switch (level) {
    case severity::error:
        return "error";
    case severity::warning:
        return "warning";
    case severity::note:
        return "note";
    }
    return "error";
}

// The tool's texts are phrases; the message file's layout wants sentences.
std::string sentence(std::string text) {
    // "unknown keyword" becomes "Unknown keyword."; a closing question mark or full stop is kept.
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    if (!text.empty() && text.back() != '?' && text.back() != '.')
        text.push_back('.');
    return text;
}

} // namespace

std::string gnu_line(const diagnostic& d) {
    std::string line = d.path.empty() ? std::string("reposit") : d.path;
    if (d.shown_line > 0)
        line.append(":").append(std::to_string(d.shown_line));
    else if (d.line > 0)
        line.append(":").append(std::to_string(d.line));
    // The column belongs to shown_line, so it is never printed beside the library's line number.
    if (d.shown_line > 0 && d.shown_column > 0)
        line.append(":").append(std::to_string(d.shown_column));
    line.append(": ").append(level_word(d.level)).append(": ").append(d.text);
    if (!d.tag.empty())
        line.append(" [").append(d.tag).append("]");
    line.append("\n");
    // Notes are printed by the same function, each ending its own line, so they follow their
    // message directly.
    for (const diagnostic& n : d.notes)
        line.append(gnu_line(n));
    return line;
}

std::string tool_block(const diagnostic& d) {
    std::string block(d.level == severity::note ? note_heading : warning_heading);
    block.resize(tag_column, ' ');
    block.append("(reposit)\n");
    if (d.line > 0) {
        block.append("     Line ").append(std::to_string(d.line)).append(" of file \"");
        block.append(d.path).append("\".\n");
    }
    // The empty line closes the block, just as it ends a message for message_parser.
    return block.append("     ").append(sentence(d.text)).append("\n\n");
}

} // namespace reposit_tool
