// SPDX-License-Identifier: Apache-2.0
// Command line of the reposit tool.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reposit_tool {

enum class command { check, dump, list, lsp, json, diff, view, help, version };

// How diagnostics are printed: as the message file holds them, or one line each.
enum class diagnostic_format { messages, gnu };

struct options {
    command what = command::help;
    std::optional<std::string> directory; // -d DIR; unset: files are taken as given
    bool templates = false;               // -t
    bool accesses = false;                // -a
    bool instances = false;               // -i
    std::optional<std::string> output;    // -o OUT; unset: standard output
    diagnostic_format format = diagnostic_format::messages; // --format=FORMAT
    bool strict = false;                                    // --strict: warnings fail too
    bool json_differences = false;                          // diff --format=json
    bool object_memory = false;                             // json --memory
    std::vector<std::string> files;                         // "-" is standard input
};

struct parse_result {
    std::optional<options> parsed;
    std::string error; // one line, when `parsed` is empty
};

parse_result parse_options(const std::vector<std::string>& arguments);

// Shared by both parsers: a refused command line, and the help options.
parse_result parse_failure(std::string message);
constexpr bool asks_for_help(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

// The commands that read dump files: json, diff and view (dump_options.cpp).
bool is_dump_file_command(command what);
parse_result parse_dump_file_options(const std::vector<std::string>& arguments);

} // namespace reposit_tool
