// SPDX-License-Identifier: Apache-2.0
// The reposit tool's commands: check, list and dump definition files through the public API.
#include "commands.h"

#include "check_report.h"
#include "definition_model.h"
#include "diagnostics.h"
#include "environment.h"
#include "listing.h"
#include "outline.h"

#include "reposit_int/reposit_int.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

namespace reposit_tool {

namespace {

constexpr const char* directory_variable = "REPOSIT_DEFINITIONS";
constexpr const char* standard_input_name = "<stdin>";

enum exit_code : int { clean = 0, reported = 1, failed = 2 };

int worse(int a, int b) {
    return a > b ? a : b;
}

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// What reading the files leaves for the report.
struct reading {
    definition_outline outline;
    definition_model model;                        // of the files the library read, in order
    bool not_opened = false;                       // some file could not be opened
    std::optional<scratch_file> copied_input;      // standard input, once "-" was given
    std::string copied_name = standard_input_name; // how diagnostics show the copy
};

// The file the library is asked to read for `file`, and how diagnostics show it.
struct definition_source {
    std::optional<std::string> directory;
    std::string file, shown;
};

std::optional<definition_source> source_of(const std::string& file, const options& opts,
                                           reading& r) {
    if (file != "-")
        return definition_source{opts.directory, file, definition_path(opts.directory, file)};
    if (!r.copied_input) {
        r.copied_input.emplace("stdin");
        if (!copy_standard_input(r.copied_input->path())) {
            std::cerr << "reposit: cannot copy standard input to the temporary directory\n";
            return std::nullopt;
        }
    }
    return definition_source{std::nullopt, r.copied_input->path(), r.copied_name};
}

// Whether the library already handled the path: it reads each path once, whatever the
// letter case of A to Z.
bool handled_before(const std::vector<std::string>& paths, const std::string& path) {
    for (const std::string& p : paths)
        if (same_name(p, path))
            return true;
    return false;
}

// Reads every file in order, and follows those the library read in the outline.
void read_files(const options& opts, reading& r) {
    std::vector<std::string> handled;
    for (const std::string& file : opts.files) {
        const std::optional<definition_source> source = source_of(file, opts, r);
        if (!source) {
            r.not_opened = true;
            continue;
        }
        set_variable(directory_variable, source->directory ? source->directory->c_str() : nullptr);
        int status = 0;
        rp_read(directory_variable, source->file.c_str(), &status);
        const std::string path = definition_path(source->directory, source->file);
        const bool first_time = !handled_before(handled, path);
        if (first_time)
            handled.push_back(path);
        if (status == 1)
            r.not_opened = true;
        if (status == 1 || !first_time)
            continue;
        if (const std::unique_ptr<std::FILE, file_closer> in(std::fopen(path.c_str(), "r")); in)
            r.outline.follow(in.get(), source->shown);
        r.model.follow(source->shown, read_text_file(path));
    }
}

bool start_library(const scratch_file& messages) {
    int status = 0;
    rp_initialize(messages.path().c_str(), &status);
    if (status != 0)
        std::cerr << "reposit: cannot create a message file in the temporary directory\n";
    return status == 0;
}

// The message file's text, with the copied input shown by name rather than by its copy.
std::string message_text(const scratch_file& messages, const reading& r) {
    std::string text = read_text_file(messages.path());
    if (r.copied_input) {
        const std::string& copy = r.copied_input->path();
        for (std::size_t at; (at = text.find(copy)) != std::string::npos;)
            text.replace(at, copy.size(), r.copied_name);
    }
    return text;
}

diagnostic still_open_warning(const definition_header& open) {
    diagnostic d;
    d.level = severity::warning;
    d.path = open.path;
    d.line = open.line;
    d.text = open.kind + " \"" + open.name + "\" is still open at the end of input";
    return d;
}

// Prints the diagnostics in the chosen format; the exit code they call for.
int report(const std::string& messages, const reading& r, const options& opts, std::ostream& out) {
    const definition_header* open = r.outline.still_open();
    const std::vector<diagnostic> diagnostics = check_diagnostics(
        messages, r.model, open ? std::optional(still_open_warning(*open)) : std::nullopt);
    print_diagnostics(out, messages, diagnostics, opts.format);
    int result = r.not_opened ? failed : clean;
    for (const diagnostic& d : diagnostics)
        if (d.level == severity::error || opts.strict)
            result = worse(result, reported);
    return result;
}

// What the dump of the files left: the exit code, and whether the dump was written.
struct dumped {
    int result;
    bool written;
};

struct dump_selection {
    bool templates, accesses, instances;
};

// Reads the files, dumps the selected kinds to `dump_path` and prints the diagnostics on
// standard error.
dumped read_and_dump(const options& opts, const std::string& dump_path, dump_selection kinds,
                     reading& r) {
    const scratch_file messages("messages");
    if (!start_library(messages))
        return {failed, false};
    read_files(opts, r);
    int status = 0;
    rp_dump(dump_path.c_str(), kinds.templates, kinds.accesses, kinds.instances, &status);
    rp_close();
    const int result = report(message_text(messages, r), r, opts, std::cerr);
    return {status == 0 ? result : failed, status == 0};
}

// Prints `text` on standard output; false, after saying so, when it did not all get there (a
// full disk behind a redirection, a closed pipe).
bool print_all(const std::string& text) {
    std::cout << text << std::flush;
    if (std::cout)
        return true;
    std::cerr << "reposit: cannot write standard output\n";
    return false;
}

} // namespace

std::optional<std::string> dump_of_definitions(std::string_view bytes, const std::string& shown,
                                               int& result) {
    reading r;
    r.copied_name = shown;
    r.copied_input.emplace("input");
    if (!write_bytes(r.copied_input->path(), bytes)) {
        std::cerr << "reposit: cannot copy '" << shown << "' to the temporary directory\n";
        result = failed;
        return std::nullopt;
    }
    options opts;
    opts.files = {"-"};
    const scratch_file dump("dump");
    const dumped d = read_and_dump(opts, dump.path(), {true, true, true}, r);
    result = d.result;
    if (!d.written)
        return std::nullopt;
    return read_text_file(dump.path());
}

int run_check(const options& opts) {
    const scratch_file messages("messages");
    if (!start_library(messages))
        return failed;
    reading r;
    read_files(opts, r);
    rp_close();
    return report(message_text(messages, r), r, opts, std::cout);
}

int run_list(const options& opts) {
    const scratch_file dump("dump");
    reading r;
    const dumped d = read_and_dump(opts, dump.path(), {true, true, true}, r);
    if (d.written && !print_all(definition_list(read_text_file(dump.path()), r.outline)))
        return failed;
    return d.result;
}

int run_dump(const options& opts) {
    const scratch_file dump_copy("dump");
    reading r;
    const dumped d = read_and_dump(opts, opts.output ? *opts.output : dump_copy.path(),
                                   {opts.templates, opts.accesses, opts.instances}, r);
    if (!opts.output && d.written && !print_all(read_text_file(dump_copy.path())))
        return failed;
    return d.result;
}

} // namespace reposit_tool
