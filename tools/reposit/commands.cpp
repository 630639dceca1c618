// The reposit tool's commands: check and dump definition files through the public API.
#include "commands.h"

#include "environment.h"

#include "reposit_int/reposit_int.h"

#include <cstdio>
#include <iostream>

namespace reposit_tool {

namespace {

constexpr const char* directory_variable = "REPOSIT_DEFINITIONS";

enum exit_code : int { clean = 0, reported = 1, failed = 2 };

int worse(int a, int b) {
    return a > b ? a : b;
}

// Reads every file in order; the exit code that the read statuses call for.
int read_files(const options& opts) {
    set_variable(directory_variable, opts.directory ? opts.directory->c_str() : nullptr);
    int result = clean;
    for (const std::string& file : opts.files) {
        int status = 0;
        rp_read(directory_variable, file.c_str(), &status);
        result = worse(result, status == 1 ? failed : status == 2 ? reported : clean);
    }
    return result;
}

bool start_library(const scratch_file& messages) {
    int status = 0;
    rp_initialize(messages.path().c_str(), &status);
    if (status != 0)
        std::cerr << "reposit: cannot create a message file in the temporary directory\n";
    return status == 0;
}

} // namespace

int run_check(const options& opts) {
    const scratch_file messages("messages");
    if (!start_library(messages))
        return failed;
    const int result = read_files(opts);
    rp_close();
    std::cout << read_text_file(messages.path());
    return result;
}

int run_dump(const options& opts) {
    const scratch_file messages("messages");
    const scratch_file dump_copy("dump");
    if (!start_library(messages))
        return failed;
    int result = read_files(opts);
    const std::string& dump_path = opts.output ? *opts.output : dump_copy.path();
    int status = 0;
    rp_dump(dump_path.c_str(), opts.templates, opts.accesses, opts.instances, &status);
    if (status != 0)
        result = failed;
    rp_close();
    std::cerr << read_text_file(messages.path());
    if (!opts.output && status == 0)
        std::cout << read_text_file(dump_copy.path());
    return result;
}

} // namespace reposit_tool
