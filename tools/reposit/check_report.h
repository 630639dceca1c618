// SPDX-License-Identifier: Apache-2.0
// The checker's report: the library's messages, the tool's notes on them and its lint
// warnings, in file order, at the lines an editor shows.
#pragma once

#include "definition_model.h"
#include "diagnostics.h"
#include "options.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace reposit_tool {

// Prints the report as the message file grows: each library message once it ends, with the
// tool's notes after it and the lint warnings of earlier lines before it; the message file's
// text as it stands, with the tool's blocks between, or one line each in the gnu format.
// Memory holds one message, whatever the number of messages.
class check_report {
  public:
    check_report(std::ostream& out, const options& opts) : out_(out), opts_(opts) {}

    // Takes one line of the message file, without its line end. `model` has followed every
    // file the library read so far.
    void take(std::string_view line, const definition_model& model);
    // Whether a message has begun and not yet ended, and how many have begun.
    bool in_message() const { return parser_.in_message(); }
    long long messages_begun() const { return begun_; }
    // Ends what the lines so far hold: a message cut short is printed as it stands.
    void end_of_text(const definition_model& model);
    // Prints the lint warnings left, then `still_open`: the tool's warning of a definition
    // the last file left open.
    void finish(const definition_model& model, std::optional<diagnostic> still_open);

    // The exit code the report calls for: 1 for an error (any message with --strict), else 0.
    int result() const { return result_; }

  private:
    void print_message(diagnostic d, const definition_model& model);
    void print_lint_up_to(std::size_t file, long line, const definition_model& model);
    void print(const diagnostic& d);
    std::vector<diagnostic> notes_of(std::size_t file, long line, int code,
                                     const definition_model& model);

    std::ostream& out_;
    const options& opts_;
    message_parser parser_;
    std::string text_;    // the message file's lines not printed yet
    long long begun_ = 0; // messages begun so far
    int result_ = 0;
    // The model's findings, in line order: the notes of earlier lines than `next_note_`'s are
    // passed, the lint warnings before `next_lint_` printed.
    std::size_t next_note_ = 0, next_lint_ = 0;
};

} // namespace reposit_tool
