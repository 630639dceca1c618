// SPDX-License-Identifier: Apache-2.0
// reposit: checks, lists and dumps definition files, and reads dumps, from the shell.
#include "child_check.h"
#include "commands.h"
#include "dump_commands.h"
#include "lsp_server.h"
#include "options.h"

#include "reposit_int/reposit_int.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <iostream>
#include <string>
#include <vector>

namespace {

// The client's messages are counted in bytes: no line-end translation on either stream.
int serve_language_client(const char* argv0) {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    return reposit_tool::run_language_server(std::cin, std::cout, reposit_tool::own_program(argv0));
}

} // namespace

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
    case command::lsp:
        return serve_language_client(argv[0]);
    case command::json:
    case command::diff:
    case command::view:
        return run_dump_file_command(opts);
    }
    return 2;
}
