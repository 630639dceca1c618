// Command line of the reposit tool.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace reposit_tool {

enum class command { check, dump, list, help, version };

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
    std::vector<std::string> files;                         // "-" is standard input
};

struct parse_result {
    std::optional<options> parsed;
    std::string error; // one line, when `parsed` is empty
};

parse_result parse_options(const std::vector<std::string>& arguments);

extern const char* const usage_text;

} // namespace reposit_tool
