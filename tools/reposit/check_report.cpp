// SPDX-License-Identifier: Apache-2.0
// The checker's report: the library's messages with the tool's notes and lint warnings.
#include "check_report.h"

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

} // namespace

void check_report::take(std::string_view line, const definition_model& model) {
    const bool was_open = parser_.in_message();
    std::optional<diagnostic> ended = parser_.take(line);
    const bool begins = parser_.in_message() && (!was_open || ended);
    begun_ += begins ? 1 : 0;
    // A line that begins a message belongs to it, not to the one it ends.
    if (ended && begins) {
        print_message(std::move(*ended), model);
        text_.assign(line).push_back('\n');
        return;
    }
    text_.append(line).push_back('\n');
    if (ended)
        print_message(std::move(*ended), model);
}

void check_report::end_of_text(const definition_model& model) {
    if (std::optional<diagnostic> cut = parser_.finish())
        print_message(std::move(*cut), model);
    if (opts_.format == diagnostic_format::messages)
        out_ << text_;
    text_.clear();
}

void check_report::finish(const definition_model& model, std::optional<diagnostic> still_open) {
    end_of_text(model);
    print_lint_up_to(none, 0, model);
    if (still_open) {
        if (const std::size_t file = model.file_named(still_open->path); file != none)
            place_at(*still_open, model.files()[file], still_open->line, -1);
        print(*still_open);
    }
}

// The notes of the message of code `code` at line `line` of file `file`. The model finds them
// line by line, and the library reports in line order, so one cursor passes over them.
std::vector<diagnostic> check_report::notes_of(std::size_t file, long line, int code,
                                               const definition_model& model) {
    const std::vector<finding>& findings = model.findings();
    const auto before = [&](const location& at) {
        return at.file < file || (at.file == file && at.line < line);
    };
    for (; next_note_ < findings.size() && before(findings[next_note_].about); ++next_note_) {
    }
    std::vector<diagnostic> notes;
    for (std::size_t f = next_note_;
         f < findings.size() && findings[f].about.file == file && findings[f].about.line == line;
         ++f)
        if (!findings[f].warning && findings[f].code == code)
            notes.push_back(from_finding(findings[f], model));
    return notes;
}

void check_report::print_message(diagnostic d, const definition_model& model) {
    if (const std::size_t file = model.file_named(d.path); file != none && d.line > 0) {
        // Lint warnings go before the first message of a later line, or of the same line.
        print_lint_up_to(file, d.line, model);
        place_at(d, model.files()[file], d.line, -1);
        d.notes = notes_of(file, d.line, reading_code(d.tag), model);
    }
    if (opts_.format == diagnostic_format::messages) {
        out_ << text_;
        for (const diagnostic& n : d.notes)
            out_ << tool_block(n);
    } else {
        out_ << gnu_line(d);
    }
    text_.clear();
    if (d.level == severity::error || opts_.strict)
        result_ = 1;
}

// Lint warnings up to line `line` of file `file`; every one left for file `none`.
void check_report::print_lint_up_to(std::size_t file, long line, const definition_model& model) {
    const std::vector<finding>& findings = model.findings();
    for (; next_lint_ < findings.size(); ++next_lint_) {
        const finding& f = findings[next_lint_];
        if (!f.warning)
            continue;
        if (file != none && (f.about.file > file || (f.about.file == file && f.about.line > line)))
            break;
        print(from_finding(f, model));
    }
}

// A diagnostic of the tool's own: a block between the messages, or its line.
void check_report::print(const diagnostic& d) {
    out_ << (opts_.format == diagnostic_format::gnu ? gnu_line(d) : tool_block(d));
    if (d.level == severity::error || opts_.strict)
        result_ = 1;
}

} // namespace reposit_tool
