// SPDX-License-Identifier: Apache-2.0
// The reposit tool from its command line to its exit status.
#include "run.h"

#include "child_check.h"
#include "command_table.h"
#include "commands.h"
#include "dump_commands.h"
#include "lsp_server.h"
#include "options.h"

#include "reposit_int/reposit_int.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace reposit_tool {

namespace {

constexpr int failed = 2;

// The client's messages are counted in bytes: no line-end translation on either stream.
int serve_language_client(const char* argv0) {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    return run_language_server(std::cin, std::cout, own_program(argv0));
}

int run_command(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const parse_result result = parse_options(arguments);
    if (!result.parsed) {
        std::cerr << "reposit: " << result.error << "\n"
                  << "Try 'reposit --help' for more information.\n";
        return failed;
    }
    const options& opts = *result.parsed;
    switch (opts.what) {
    case command::help:
        std::cout << help_text();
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
    return failed;
}

// The exit code, unless what went to standard output did not all get there (a full disk
// behind a redirection, a closed pipe).
int output_checked(int code) {
    std::cout.flush();
    if (std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return code;
    std::fputs("reposit: cannot write standard output\n", stderr);
    return failed;
}

} // namespace

// The messages of the failures caught here are written without allocating.
int run(int argc, char** argv) noexcept {
    try {
        return output_checked(run_command(argc, argv));
    } catch (const std::bad_alloc&) {
        std::fputs("reposit: out of memory\n", stderr);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "reposit: %s\n", failure.what());
    }
    return failed;
}

} // namespace reposit_tool
