// SPDX-License-Identifier: Apache-2.0
// reposit: checks, lists and dumps definition files, and reads dumps, from the shell.
#include "commands.h"
#include "dump_commands.h"
#include "options.h"

#include "reposit_int/reposit_int.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace reposit_tool;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const parse_result result = parse_options(arguments);
    if (!result.parsed) {
        std::cerr << "reposit: " << result.error << "\n"
                  << "Try 'reposit --help' for more information.\n";
        return 2;
    }
    const options& opts = *result.parsed;
    switch (opts.what) {
    case command::help:
        std::cout << usage_text << dump_file_usage_text;
        return 0;
    case command::version:
        std::cout << "reposit " << RP_VERSION_STRING << "\n";
        return 0;
    case command::check:
        return run_check(opts);
    case command::list:
        return run_list(opts);
    case command::dump:
        return run_dump(opts);
    case command::json:
    case command::diff:
    case command::view:
        return run_dump_file_command(opts);
    }
    return 2;
}
