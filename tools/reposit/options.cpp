// Command line of the reposit tool.
#include "options.h"

#include <string_view>

namespace reposit_tool {

const char* const usage_text =
    "usage: reposit check [-d DIR] FILE...\n"
    "       reposit dump [-d DIR] [-t] [-a] [-i] [-o OUT] FILE...\n"
    "       reposit --help | --version\n"
    "\n"
    "check  reads the definition files in order and prints every diagnostic;\n"
    "       exits 0 when nothing was reported, 1 when a line was reported,\n"
    "       2 when a file could not be opened.\n"
    "dump   reads the definition files and writes the repository dump to OUT or to\n"
    "       standard output (-t templates, -a accesses, -i instances; all when none\n"
    "       is given); diagnostics go to standard error.\n"
    "\n"
    "  -d DIR  directory of the definition files (default: files as given)\n"
    "  -o OUT  dump file to write\n";

namespace {

parse_result fail(std::string message) {
    return {std::nullopt, std::move(message)};
}

} // namespace

parse_result parse_options(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return fail("missing command");
    options result;
    const std::string_view first = arguments.front();
    if (first == "--help" || first == "-h") {
        result.what = command::help;
        return {result, {}};
    }
    if (first == "--version") {
        result.what = command::version;
        return {result, {}};
    }
    if (is_dump_file_command(first))
        return parse_dump_file_options(arguments);
    if (first == "check")
        result.what = command::check;
    else if (first == "dump")
        result.what = command::dump;
    else
        return fail("unknown command '" + std::string(first) + "'");

    const bool dumping = result.what == command::dump;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        const bool takes_value = arg == "-d" || (dumping && arg == "-o");
        if (takes_value) {
            if (i + 1 == arguments.size())
                return fail("option " + std::string(arg) + " needs a value");
            (arg == "-d" ? result.directory : result.output) = arguments[++i];
        } else if (arg == "--help" || arg == "-h") {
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
            return fail("unknown option '" + std::string(arg) + "'");
        } else {
            result.files.emplace_back(arg);
        }
    }
    if (result.files.empty())
        return fail("no definition file given");
    if (!result.templates && !result.accesses && !result.instances)
        result.templates = result.accesses = result.instances = true;
    return {result, {}};
}

} // namespace reposit_tool
