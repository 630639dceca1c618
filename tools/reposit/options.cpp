// SPDX-License-Identifier: Apache-2.0
// Command line of the reposit tool.
#include "options.h"

#include "command_table.h"

#include <string_view>

namespace reposit_tool {

parse_result parse_failure(std::string message) {
    return {std::nullopt, std::move(message)};
}

namespace {

std::optional<diagnostic_format> format_named(std::string_view name) {
    if (name == "messages")
        return diagnostic_format::messages;
    if (name == "gnu")
        return diagnostic_format::gnu;
    return std::nullopt;
}

} // namespace

// Picks the command from the first argument, then walks the rest from index 1. The first problem
// found ends the parse with its message, so no half-filled options reach the caller.
parse_result parse_options(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return parse_failure("missing command");
    options result;
    const std::string_view first = arguments.front();
    if (asks_for_help(first)) {
        result.what = command::help;
        return {result, {}};
    }
    if (first == "--version") {
        result.what = command::version;
        return {result, {}};
    }
    const command_row* const row = command_named(first);
    if (!row)
        return parse_failure("unknown command '" + std::string(first) + "'");
    result.what = row->what;
    // The other parser gets the whole argument list, with the command word still in front.
    if (is_dump_file_command(result.what))
        return parse_dump_file_options(arguments);
    if (result.what == command::lsp) {
        // Arguments are checked in order, so an unknown one before --help is still an error, while
        // those after it are not looked at.
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            if (asks_for_help(arguments[i])) {
                result.what = command::help;
                break;
            }
            // Clients say which channel they speak on; standard input and output is the one.
            if (arguments[i] != "--stdio")
                return parse_failure("unknown option '" + arguments[i] + "'");
        }
        return {result, {}};
    }
    const bool dumping = result.what == command::dump;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        // -o counts only for dump; with another command it falls through to the unknown option
        // error.
        const bool takes_value = arg == "-d" || arg == "--format" || (dumping && arg == "-o");
        std::optional<std::string_view> format;
        if (takes_value) {
            // The next argument is taken as the value whatever it looks like: "-d -o" names the
            // directory "-o". The ++i below keeps it from being parsed again as an option.
            if (i + 1 == arguments.size())
                return parse_failure("option " + std::string(arg) + " needs a value");
            if (arg == "--format")
                format = arguments[++i];
            else
                (arg == "-d" ? result.directory : result.output) = arguments[++i];
        } else if (arg.starts_with("--format=")) {
            // "--format=" with nothing after it gives an empty name, which is refused below like
            // any other unknown format.
            format = arg.substr(arg.find('=') + 1);
        } else if (arg == "--strict") {
            result.strict = true;
        } else if (asks_for_help(arg)) {
            result.what = command::help;
            // Returning here skips the check for files, so "check -h" works without one.
            return {result, {}};
        } else if (dumping && arg == "-t") {
            result.templates = true;
        } else if (dumping && arg == "-a") {
            result.accesses = true;
        } else if (dumping && arg == "-i") {
            result.instances = true;
        } else if (arg == "--") {
            // `i` still stands on "--", so the files start one further on. This is how a file
            // whose name begins with a dash can be given.
            result.files.insert(result.files.end(), arguments.begin() + i + 1, arguments.end());
            break;
        } else if (arg.size() > 1 && arg.front() == '-') {
            // A lone "-" does not come here, as its size is 1: it is added to the files.
            return parse_failure("unknown option '" + std::string(arg) + "'");
        } else {
            result.files.emplace_back(arg);
        }
        // Both spellings of the option meet here, and when it is repeated the last one wins.
        if (format) {
            const std::optional<diagnostic_format> named = format_named(*format);
            if (!named)
                return parse_failure("unknown format '" + std::string(*format) +
                                     "' (messages or gnu)");
            result.format = *named;
        }
    }
    if (result.files.empty())
        return parse_failure("no definition file given");
    // No selection means all three; "dump -t" leaves the other two off. Only dump accepts these
    // flags, so the other commands that get here have all three set.
    if (!result.templates && !result.accesses && !result.instances)
        result.templates = result.accesses = result.instances = true;
    return {result, {}};
}

} // namespace reposit_tool
