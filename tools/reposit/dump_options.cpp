// SPDX-License-Identifier: Apache-2.0
// Command line of the reposit commands that read dump files: json, diff and view.
#include "options.h"

#include "command_table.h"

namespace reposit_tool {

namespace {

// Turns the command line of the commands in the shapes table into an options value, or into a
// failure with a message. The table row of the command decides how many files it takes and whether
// -o is known to it; options of a single command are tested by name in the parse loop.
// parse_dump_file_options may be called only for a name whose command is_dump_file_command
// accepts, since it dereferences both lookups.
struct shape {
    command what;
    std::size_t files; // how many dump files it takes
    bool takes_output;
};

constexpr shape shapes[] = {
    {command::json, 1, true},
    {command::diff, 2, false},
    {command::view, 1, true},
};

const shape* shape_of(command what) {
    for (const shape& s : shapes)
        if (s.what == what)
            return &s;
    return nullptr;
}

} // namespace

bool is_dump_file_command(command what) {
    return shape_of(what) != nullptr;
}

parse_result parse_dump_file_options(const std::vector<std::string>& arguments) {
    const std::string_view name = arguments.front();
    const shape& s = *shape_of(command_named(name)->what);
    options result;
    result.what = s.what;
    bool only_files = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        // A lone '-' counts as a file and stands for standard input. After '--' even "-o" is a
        // file name.
        if (only_files || arg == "-" || !arg.starts_with('-')) {
            result.files.emplace_back(arg);
        } else if (arg == "--") {
            only_files = true;
        } else if (asks_for_help(arg)) {
            result.what = command::help;
            // Help returns at once, so the number of files is not checked and later arguments are
            // not looked at.
            return {result, {}};
        } else if (s.takes_output && arg == "-o") {
            if (i + 1 == arguments.size())
                return parse_failure("option -o needs a value");
            // Steps over the value, so that the loop does not take it for a dump file.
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
        return parse_failure(std::string(name) +
                             (s.files == 1 ? " takes one dump file" : " takes two dump files"));
    if (s.files == 2 && result.files[0] == "-" && result.files[1] == "-")
        return parse_failure("standard input can be read once: give '-' for one file only");
    return {result, {}};
}

} // namespace reposit_tool
