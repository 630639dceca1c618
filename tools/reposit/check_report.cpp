// SPDX-License-Identifier: Apache-2.0
// The checker's report: the library's messages with the tool's notes and lint warnings.
#include "check_report.h"

#include <map>
#include <tuple>

namespace reposit_tool {

namespace {

// The code of a reading message's tag, "rp_read.11"; 0 for any other.
int reading_code(std::string_view tag) {
    constexpr std::string_view prefix = "rp_read.";
    if (!tag.starts_with(prefix))
        return 0;
    int code = 0;
    for (const char c : tag.substr(prefix.size()))
        code = code * 10 + (c - '0');
    return code;
}

// Puts the editor's place of line `line` of `file` into `d`: the byte `offset` of its piece,
// or its first token when the offset is negative.
void place_at(diagnostic& d, const source_file& file, long line, long offset) {
    if (line < 1 || static_cast<std::size_t>(line) > file.pieces.size())
        return;
    const piece& p = file.pieces[static_cast<std::size_t>(line) - 1];
    if (offset < 0) {
        const std::size_t first = p.text.find_first_not_of(" \t");
        offset = first == std::string_view::npos ? 0 : static_cast<long>(first);
    }
    d.shown_line = p.line;
    d.shown_column = p.column + offset;
}

diagnostic from_finding(const finding& f, const definition_model& model) {
    const source_file& file = model.files()[f.at.file];
    diagnostic d;
    d.level = f.warning ? severity::warning : severity::note;
    d.path = file.path;
    d.line = f.at.line;
    d.text = f.text;
    place_at(d, file, f.at.line, f.offset);
    return d;
}

using line_key = std::tuple<std::size_t, long, int>; // file, line, message code

} // namespace

std::vector<diagnostic> check_diagnostics(std::string_view messages, const definition_model& model,
                                          std::optional<diagnostic> still_open) {
    std::map<line_key, std::vector<const finding*>> notes;
    std::vector<const finding*> lint;
    for (const finding& f : model.findings()) {
        if (f.warning)
            lint.push_back(&f);
        else
            notes[{f.about.file, f.about.line, f.code}].push_back(&f);
    }
    std::vector<diagnostic> report;
    std::size_t next_lint = 0;
    // Lint warnings go before the first message of a later line, or of the same line.
    const auto lint_up_to = [&](std::size_t file, long line) {
        for (; next_lint < lint.size(); ++next_lint) {
            const location at = lint[next_lint]->about;
            if (at.file > file || (at.file == file && at.line > line))
                break;
            report.push_back(from_finding(*lint[next_lint], model));
        }
    };
    for (diagnostic& d : parse_messages(messages)) {
        const std::size_t file = model.file_named(d.path);
        if (file != none && d.line > 0) {
            lint_up_to(file, d.line);
            place_at(d, model.files()[file], d.line, -1);
            if (const auto found = notes.find({file, d.line, reading_code(d.tag)});
                found != notes.end())
                for (const finding* f : found->second)
                    d.notes.push_back(from_finding(*f, model));
        }
        report.push_back(std::move(d));
    }
    lint_up_to(none, 0);
    if (still_open) {
        if (const std::size_t file = model.file_named(still_open->path); file != none)
            place_at(*still_open, model.files()[file], still_open->line, -1);
        report.push_back(std::move(*still_open));
    }
    return report;
}

void print_diagnostics(std::ostream& out, std::string_view messages,
                       const std::vector<diagnostic>& report, diagnostic_format format) {
    if (format == diagnostic_format::gnu) {
        for (const diagnostic& d : report)
            out << gnu_line(d);
        return;
    }
    std::size_t messages_left = 0;
    for (const diagnostic& d : report)
        messages_left += d.tag.empty() ? 0 : 1;
    std::size_t printed = 0;
    const auto print_messages_to = [&](std::size_t end) {
        out << messages.substr(printed, end - printed);
        printed = end;
    };
    if (messages_left == 0)
        print_messages_to(messages.size());
    for (const diagnostic& d : report) {
        if (d.tag.empty()) {
            out << tool_block(d);
            continue;
        }
        print_messages_to(--messages_left == 0 ? messages.size() : d.end);
        for (const diagnostic& n : d.notes)
            out << tool_block(n);
    }
}

} // namespace reposit_tool
