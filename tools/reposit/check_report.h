// SPDX-License-Identifier: Apache-2.0
// The checker's report: the library's messages, the tool's notes on them and its lint
// warnings, in file order, at the lines an editor shows.
#pragma once

#include "definition_model.h"
#include "diagnostics.h"
#include "options.h"

#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace reposit_tool {

// The report of files the library read into the message file's text `messages` and the
// model followed. `still_open` is the tool's warning of a definition the last file left open.
std::vector<diagnostic> check_diagnostics(std::string_view messages, const definition_model& model,
                                          std::optional<diagnostic> still_open);

// Prints the report: the message file's text with the tool's blocks after the messages they
// concern, or one line each in the gnu format.
void print_diagnostics(std::ostream& out, std::string_view messages,
                       const std::vector<diagnostic>& report, diagnostic_format format);

} // namespace reposit_tool
