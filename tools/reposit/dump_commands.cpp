// SPDX-License-Identifier: Apache-2.0
// The reposit tool's commands on dump files: json, diff and view.
#include "dump_commands.h"

#include "dump_diff.h"
#include "dump_reader.h"
#include "html_view.h"
#include "json_reader.h"
#include "json_writer.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

namespace reposit_tool {

namespace {

enum exit_code : int { done = 0, different = 1, failed = 2 };

std::optional<std::string> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// The JSON form starts with '{'; a dump always starts with an empty line.
bool looks_like_json(std::string_view bytes) {
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != bytes.npos && bytes[first] == '{';
}

std::optional<dump_model> load(const std::string& path) {
    const std::optional<std::string> bytes = read_bytes(path);
    if (!bytes) {
        std::cerr << "reposit: cannot read '" << path << "'\n";
        return std::nullopt;
    }
    dump_model model;
    const std::optional<read_failure> failure =
        looks_like_json(*bytes) ? read_json(*bytes, model) : read_dump(*bytes, model);
    if (failure) {
        std::cerr << path << ":" << failure->line << ": error: " << failure->message << "\n";
        return std::nullopt;
    }
    return model;
}

int write_output(const options& opts, const std::string& text) {
    if (!opts.output) {
        std::cout << text << std::flush;
        return std::cout ? done : failed;
    }
    std::ofstream out(*opts.output, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "reposit: cannot write '" << *opts.output << "'\n";
        return failed;
    }
    return done;
}

int run_diff(const options& opts) {
    const std::optional<dump_model> a = load(opts.files[0]);
    const std::optional<dump_model> b = load(opts.files[1]);
    if (!a || !b)
        return failed;
    const std::vector<difference> differences = diff_dumps(*a, *b);
    const std::string text =
        opts.json_differences ? diff_json(differences, *a, *b) : diff_text(differences, *a, *b);
    if (write_output(opts, text) != done)
        return failed;
    return differences.empty() ? done : different;
}

} // namespace

int run_dump_file_command(const options& opts) {
    if (opts.what == command::diff)
        return run_diff(opts);
    const std::optional<dump_model> model = load(opts.files[0]);
    if (!model)
        return failed;
    const std::string& source = opts.files[0];
    return write_output(opts, opts.what == command::json ? write_json(*model, source)
                                                         : write_view(*model, source));
}

} // namespace reposit_tool
