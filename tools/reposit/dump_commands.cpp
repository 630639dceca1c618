// SPDX-License-Identifier: Apache-2.0
// The reposit tool's commands on dump files: json, diff and view.
#include "dump_commands.h"

#include "child_process.h"
#include "commands.h"
#include "dump_diff.h"
#include "dump_reader.h"
#include "environment.h"
#include "html_view.h"
#include "input_once.h"
#include "json_reader.h"
#include "json_writer.h"
#include "saved_reader.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>

namespace reposit_tool {

namespace {

enum exit_code : int { done = 0, different = 1, failed = 2 };

enum class input_form { json, dump, saved, definitions };

// What the text is, by its content: the JSON form starts with '{'; a dump opens as a dump
// does (a dump cut short too, which then fails as a dump), or starts with an empty line and
// holds a memory line or the total line, which no definition file can; anything else is a
// definition file.
input_form form_of(std::string_view bytes) {
    // Empty: a dump cut before its first byte (a run that ended before it wrote it), which is
    // then said to be empty, rather than a definition file that defines nothing.
    if (bytes.empty())
        return input_form::dump;
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first != bytes.npos && bytes[first] == '{')
        return input_form::json;
    if (opens_like_a_saved_file(bytes))
        return input_form::saved;
    const bool empty_first_line = bytes.starts_with("\n") || bytes.starts_with("\r\n");
    if (opens_like_a_dump(bytes) ||
        (empty_first_line && (bytes.find("\nMemory used for ") != bytes.npos ||
                              bytes.find("\nTotal repository memory") != bytes.npos)))
        return input_form::dump;
    return input_form::definitions;
}

// How messages and the page name an input: "-" is standard input.
std::string shown_name(const std::string& path) {
    return path == "-" ? "<stdin>" : path;
}

// What the inputs of one command share: the library reads one model per process, so a
// second definition file is read by this program run again in a child process.
struct loading {
    const char* argv0; // for finding this program again
    int result = done; // the worst exit code of the definition files read (errors reported)
    bool library_used = false;
};

// The dump of a definition file's `bytes` as `reposit dump -` writes it in a child process,
// which reads a scratch copy as its standard input; its diagnostics go to standard error with
// the input shown as `shown`, as they would in this process. `result` is the child's exit
// code.
std::optional<std::string> dump_in_child(const char* argv0, std::string_view bytes,
                                         const std::string& shown, int& result) {
    result = failed;
    const scratch_file copy("input", scratch_use::open);
    if (!write_bytes(copy.path(), bytes)) {
        std::cerr << "reposit: cannot copy '" << shown << "' to the scratch folder "
                  << scratch_folder_shown() << "\n";
        return std::nullopt;
    }
    const std::string program = own_program(argv0);
    tool_child child(program, {"dump", "-"}, true, copy.path());
    std::optional<std::string> dumped = child.finish();
    if (const std::optional<std::string> errors = child.errors())
        std::cerr << shown_as(*errors, "<stdin>", shown);
    if (!dumped) {
        std::cerr << "reposit: cannot read '" << shown << "' in a child process ('" << program
                  << " dump')\n";
        return std::nullopt;
    }
    result = child.exit_code();
    return dumped;
}

// A dump, its JSON form or a definition file, read once.
std::optional<dump_model> load(const std::string& path, loading& l) {
    const std::string shown = shown_name(path);
    const std::optional<std::string> bytes = read_input(path);
    if (!bytes) {
        std::cerr << "reposit: cannot read " << (path == "-" ? "standard input" : "'" + path + "'")
                  << "\n";
        return std::nullopt;
    }
    const input_form form = form_of(*bytes);
    std::optional<std::string> dumped;
    if (form == input_form::definitions) {
        int reading = done;
        dumped = l.library_used ? dump_in_child(l.argv0, *bytes, shown, reading)
                                : dump_of_definitions(*bytes, shown, reading);
        l.library_used = true;
        l.result = std::max(l.result, reading);
        if (!dumped)
            return std::nullopt;
    }
    dump_model model;
    const std::optional<read_failure> failure = form == input_form::json ? read_json(*bytes, model)
                                                : form == input_form::saved
                                                    ? read_saved(*bytes, model)
                                                    : read_dump(dumped ? *dumped : *bytes, model);
    if (failure) {
        std::cerr << shown << ":" << failure->line << ": error: " << failure->message << "\n";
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

int run_diff(const options& opts, const char* argv0) {
    // Exit 1 stays "they differ": the errors of a definition file are on standard error. A
    // definition file not read in full is not compared, as a dump that cannot be read.
    loading l{argv0};
    const std::optional<dump_model> a = load(opts.files[0], l);
    const std::optional<dump_model> b = load(opts.files[1], l);
    if (!a || !b || l.result == failed)
        return failed;
    const std::vector<difference> differences = diff_dumps(*a, *b);
    const std::string text =
        opts.json_differences ? diff_json(differences, *a, *b) : diff_text(differences, *a, *b);
    if (write_output(opts, text) != done)
        return failed;
    return differences.empty() ? done : different;
}

} // namespace

int run_dump_file_command(const options& opts, const char* argv0) {
    if (opts.what == command::diff)
        return run_diff(opts, argv0);
    loading l{argv0};
    const std::optional<dump_model> model = load(opts.files[0], l);
    if (!model)
        return failed;
    const std::string source = shown_name(opts.files[0]);
    const int written =
        write_output(opts, opts.what == command::json
                               ? write_json(*model, source,
                                            opts.object_memory ? object_figures::own_and_subtree
                                                               : object_figures::none)
                               : write_view(*model, source));
    return std::max(l.result, written);
}

} // namespace reposit_tool
