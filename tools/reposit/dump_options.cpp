// SPDX-License-Identifier: Apache-2.0
// Command line of the reposit commands that read dump files: json, diff and view.
#include "options.h"

namespace reposit_tool {

const char* const dump_file_usage_text =
    "\n"
    "usage: reposit json [--memory] DUMP [-o OUT]\n"
    "       reposit diff [--format=json] A.dump B.dump\n"
    "       reposit view DUMP [-o OUT.html]\n"
    "\n"
    "json   writes the dump as JSON (docs/json.md) to OUT or standard output; with\n"
    "       --memory, each object also has its memory and its subtree's, in bytes.\n"
    "diff   prints what differs, one line each, by path; exits 0 when the dumps are\n"
    "       equal, 1 when they differ, 2 when one cannot be read.\n"
    "view   writes one self-contained HTML page that shows the dump.\n"
    "Each DUMP is told by its content: the JSON that 'reposit json' wrote (it starts\n"
    "with '{'), a dump (an empty line first, and memory lines), or else a definition\n"
    "file, which the library reads as 'reposit dump' does (its diagnostics go to\n"
    "standard error; json and view then exit 1 on an error; diff reads at most one).\n"
    "'-' reads standard input, once. A dump that cannot be read is named with its\n"
    "line: PATH:LINE: error: ...; exit 2.\n";

namespace {

struct shape {
    std::string_view name;
    command what;
    std::size_t files; // how many dump files it takes
    bool takes_output;
};

constexpr shape shapes[] = {
    {"json", command::json, 1, true},
    {"diff", command::diff, 2, false},
    {"view", command::view, 1, true},
};

const shape* shape_of(std::string_view name) {
    for (const shape& s : shapes)
        if (s.name == name)
            return &s;
    return nullptr;
}

} // namespace

bool is_dump_file_command(std::string_view name) {
    return shape_of(name) != nullptr;
}

parse_result parse_dump_file_options(const std::vector<std::string>& arguments) {
    const shape& s = *shape_of(arguments.front());
    options result;
    result.what = s.what;
    bool only_files = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        if (only_files || arg == "-" || !arg.starts_with('-')) {
            result.files.emplace_back(arg);
        } else if (arg == "--") {
            only_files = true;
        } else if (asks_for_help(arg)) {
            result.what = command::help;
            return {result, {}};
        } else if (s.takes_output && arg == "-o") {
            if (i + 1 == arguments.size())
                return parse_failure("option -o needs a value");
            result.output = arguments[++i];
        } else if (s.what == command::json && arg == "--memory") {
            result.object_memory = true;
        } else if (s.what == command::diff && (arg == "--format=json" || arg == "--format=text")) {
            result.json_differences = arg == "--format=json";
        } else {
            return parse_failure("unknown option '" + std::string(arg) + "'");
        }
    }
    if (result.files.size() != s.files)
        return parse_failure(std::string(s.name) +
                             (s.files == 1 ? " takes one dump file" : " takes two dump files"));
    if (s.files == 2 && result.files[0] == "-" && result.files[1] == "-")
        return parse_failure("standard input can be read once: give '-' for one file only");
    return {result, {}};
}

} // namespace reposit_tool
