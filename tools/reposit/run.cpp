// SPDX-License-Identifier: Apache-2.0
// The reposit tool from its command line to its exit status.
#include "run.h"

#include "command_table.h"
#include "options.h"

#include "reposit_int/reposit_int.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace reposit_tool {

namespace {

constexpr int failed = 2;

int run_command(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const parse_result result = parse_options(arguments);
    if (!result.parsed) {
        std::cerr << "reposit: " << result.error << "\n"
                  << "Try 'reposit --help' for more information.\n";
        return failed;
    }
    const options& opts = *result.parsed;
    if (opts.what == command::help) {
        std::cout << help_text();
        return 0;
    }
    if (opts.what == command::version) {
        std::cout << "reposit " << RP_VERSION_STRING << "\n";
        return 0;
    }
    const command_row* const row = command_row_of(opts.what);
    return row ? row->run(opts, argv[0]) : failed;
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
