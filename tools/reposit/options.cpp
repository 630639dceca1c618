// SPDX-License-Identifier: Apache-2.0
// Command line of the reposit tool.
#include "options.h"

#include <string_view>

namespace reposit_tool {

const char* const usage_text =
    "usage: reposit check [-d DIR] [--format=FORMAT] [--strict] FILE...\n"
    "       reposit list [-d DIR] [--format=FORMAT] [--strict] FILE...\n"
    "       reposit dump [-d DIR] [--format=FORMAT] [--strict] [-t] [-a] [-i] [-o OUT] FILE...\n"
    "       reposit lsp [--stdio]\n"
    "       reposit --help | --version\n"
    "\n"
    "Reads the definition files in order, each at most once, as the library reads\n"
    "them; '-' reads standard input.\n"
    "\n"
    "check  prints every diagnostic with the tool's notes on it, and warns of\n"
    "       what the library lets pass: long lines, a byte-order mark, cut names,\n"
    "       values after an instance attribute's name, a definition still open at\n"
    "       the end of the last file.\n"
    "list   prints one line per definition read, in file order: its kind, its\n"
    "       name, its root object (templates) or its template (accesses and\n"
    "       instances), and its memory in bytes; diagnostics go to standard error.\n"
    "dump   writes the repository dump to OUT or to standard output (-t templates,\n"
    "       -a accesses, -i instances; all when none is given); diagnostics go to\n"
    "       standard error.\n"
    "lsp    serves an editor as a language server on standard input and output\n"
    "       (diagnostics, hover, definition, completion, symbols, folding); a\n"
    "       reposit.model file lists a model's files in the order they are read.\n"
    "\n"
    "Options:\n"
    "  -d DIR           directory of the definition files (default: files as given)\n"
    "  --format=FORMAT  how diagnostics are printed: 'messages' as the message file\n"
    "                   holds them (the default), 'gnu' one line each, at the\n"
    "                   line an editor shows, PATH:LINE:COLUMN: error: TEXT [TAG]\n"
    "  --strict         exit 1 when warnings alone were reported\n"
    "  -t, -a, -i       dump: templates, accesses, instances\n"
    "  -o OUT           dump: the file to write\n"
    "  --memory         json: each object's memory and its subtree's, in bytes\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  nothing reported, or warnings only\n"
    "  1  an error was reported, or a warning with --strict\n"
    "  2  a file could not be opened, read or written, or the command line is wrong\n";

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
    if (is_dump_file_command(first))
        return parse_dump_file_options(arguments);
    if (first == "lsp") {
        result.what = command::lsp;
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
    if (first == "check")
        result.what = command::check;
    else if (first == "dump")
        result.what = command::dump;
    else if (first == "list")
        result.what = command::list;
    else
        return parse_failure("unknown command '" + std::string(first) + "'");

    const bool dumping = result.what == command::dump;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        const bool takes_value = arg == "-d" || arg == "--format" || (dumping && arg == "-o");
        std::optional<std::string_view> format;
        if (takes_value) {
            if (i + 1 == arguments.size())
                return parse_failure("option " + std::string(arg) + " needs a value");
            if (arg == "--format")
                format = arguments[++i];
            else
                (arg == "-d" ? result.directory : result.output) = arguments[++i];
        } else if (arg.starts_with("--format=")) {
            format = arg.substr(arg.find('=') + 1);
        } else if (arg == "--strict") {
            result.strict = true;
        } else if (asks_for_help(arg)) {
            result.what = command::help;
            return {result, {}};
        } else if (dumping && arg == "-t") {
            result.templates = true;
        } else if (dumping && arg == "-a") {
            result.accesses = true;
        } else if (dumping && arg == "-i") {
            result.instances = true;
        } else if (arg == "--") {
            result.files.insert(result.files.end(), arguments.begin() + i + 1, arguments.end());
            break;
        } else if (arg.size() > 1 && arg.front() == '-') {
            return parse_failure("unknown option '" + std::string(arg) + "'");
        } else {
            result.files.emplace_back(arg);
        }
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
    if (!result.templates && !result.accesses && !result.instances)
        result.templates = result.accesses = result.instances = true;
    return {result, {}};
}

} // namespace reposit_tool
