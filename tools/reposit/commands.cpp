// SPDX-License-Identifier: Apache-2.0
// The reposit tool's commands: check, list and dump definition files through the public API.
#include "commands.h"

#include "check_report.h"
#include "definition_model.h"
#include "diagnostics.h"
#include "environment.h"
#include "input_once.h"
#include "listing.h"
#include "outline.h"

#include "reposit_int/reposit_int.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace reposit_tool {

namespace {

constexpr const char* directory_variable = "REPOSIT_DEFINITIONS";
constexpr const char* standard_input_name = "<stdin>";

enum exit_code : int { clean = 0, reported = 1, failed = 2 };

void complain(const std::string& text) {
    std::cerr << "reposit: " << text << "\n";
}

// The library, started with a scratch message file and closed on every way out of a command,
// an exception included, before that file is removed.
class library_session {
  public:
    explicit library_session(const scratch_file& messages) {
        int status = 0;
        rp_initialize(messages.path().c_str(), &status);
        started_ = status == 0;
    }
    ~library_session() { rp_close(); }
    library_session(const library_session&) = delete;
    library_session& operator=(const library_session&) = delete;

    bool started() const { return started_; }

  private:
    bool started_ = false;
};

// What the library takes at most, at its peak, for each line of a definition file it reads:
// the records of an object or attribute and their names, and the side indexes of its lookups
// while they grow to the next size.
constexpr std::size_t reading_bytes_per_line = 128;

// Whether the heap can give, at once, what the library may need to read `bytes`. When it
// cannot, the reading would run short on its way: the library would drop its side indexes
// and walk its records at every line, in a time that grows with the square of the lines,
// only to run short later. So the file is refused before the reading starts.
bool room_to_read(std::string_view bytes) {
    const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    return memory_at_hand(lines * reading_bytes_per_line);
}

// How many copies of definition files a reading holds open, to reach them by the paths of
// their descriptors, before later ones keep their names (and go as soon as they are read).
constexpr std::size_t copies_held_open = 32;

// One definition file to read: its bytes, read once by the tool, and how diagnostics show it.
struct definition_input {
    std::string path;                 // the path the library would form; "-": standard input
    std::string shown;                // as diagnostics name it
    std::optional<std::string> bytes; // none: the tool could not read it
};

// The library writes its message file in text mode, which on Windows ends lines with CR LF.
#ifdef _WIN32
constexpr bool text_files_end_lines_with_cr = true;
#else
constexpr bool text_files_end_lines_with_cr = false;
#endif

// A command's reading of definition files: the library in this process, the report printed
// as each call leaves its messages, and the outline and model of what the library read.
class definition_reading {
  public:
    definition_reading(const options& opts, std::ostream& out)
        : library_(messages_), report_(out, opts) {}

    // Whether the library started and its message file can be read back; false after saying
    // why.
    bool ready() {
        if (!library_.started()) {
            complain("cannot write the message file in the scratch folder " +
                     scratch_folder_shown());
            return false;
        }
        // Binary, so that the position is a byte offset the seek in print_new keeps exact.
        in_.open(messages_.path(), std::ios::binary);
        if (!in_) {
            complain("cannot read back the message file in the scratch folder " +
                     scratch_folder_shown());
            return false;
        }
        return true;
    }

    // Reads every file in order, each path once as the library would: the path it forms,
    // compared without regard to the case of A to Z; standard input once.
    void read_files(const options& opts) {
        std::unordered_set<std::string> handled;
        for (const std::string& file : opts.files) {
            const bool standard_input = file == "-";
            std::string path = standard_input ? file : definition_path(opts.directory, file);
            if (!handled.insert(folded_name(path)).second)
                continue;
            std::string shown = standard_input ? standard_input_name : path;
            std::optional<std::string> bytes = read_input(path);
            read({std::move(path), std::move(shown), std::move(bytes)});
        }
    }

    // The library reads a scratch copy of the bytes, the model follows them and the outline
    // takes what the model found. A file the tool could not read is left to the library, which
    // reports it as it reports any file.
    void read(definition_input input) {
        if (!input.bytes && input.path == "-") {
            complain("cannot read standard input");
            failed_ = true;
            return;
        }
        if (input.bytes && !room_to_read(*input.bytes)) {
            complain("out of memory: '" + input.shown +
                     "' is too large to be read in the memory at hand");
            failed_ = true;
            return;
        }
        // Past a few, copies keep their names: each one held open takes a descriptor.
        const scratch_use use = reached_by_descriptor_.size() < copies_held_open
                                    ? scratch_use::open
                                    : scratch_use::named;
        auto copy = std::make_unique<scratch_file>("input", use);
        if (input.bytes && !write_bytes(copy->path(), *input.bytes)) {
            complain("cannot copy '" + input.shown + "' to the scratch folder " +
                     scratch_folder_shown());
            failed_ = true;
            return;
        }
        const std::string read = input.bytes ? copy->path() : input.path;
        set_variable(directory_variable, nullptr);
        int status = 0;
        rp_read(directory_variable, read.c_str(), &status);
        if (input.bytes && status != 1) {
            model_.follow(input.shown, std::move(*input.bytes));
            outline_.follow(model_);
        }
        print_new(status == 1 || status == 2, read, input.shown);
        if (status == RP_STATUS_NO_MEMORY)
            complain("out of memory: '" + input.shown +
                     "' was read only up to the line that did not fit");
        failed_ = failed_ || status == 1 || status == RP_STATUS_NO_MEMORY;
        // A copy reached by the path of its descriptor stays open while the library runs:
        // the library reads each path once, and the next copy would get the same path.
        if (!copy->named())
            reached_by_descriptor_.push_back(std::move(copy));
    }

    // Prints what the last call wrote to the message file, showing the file `read` by the
    // name `shown`. Says so when the messages did not all reach the file: the last one is cut
    // short, or none came though the call's status says it wrote some.
    void print_new(bool expected, const std::string& read = {}, const std::string& shown = {}) {
        const long long begun_before = report_.messages_begun();
        for (std::string piece;;) {
            std::getline(in_, piece);
            const bool line_ended = !in_.eof();
            pending_ += piece;
            if (!line_ended || in_.bad())
                break;
            if (text_files_end_lines_with_cr && !pending_.empty() && pending_.back() == '\r')
                pending_.pop_back();
            take(read, shown);
        }
        // A stream that met the end of the file sees what the library writes later only once
        // it seeks (so it is with the Windows runtime); a seek to where it stands costs nothing.
        in_.clear();
        in_.seekg(0, std::ios::cur);
        const bool complete = pending_.empty() && !report_.in_message();
        if (!complete) {
            take(read, shown);
            report_.end_of_text(model_);
        }
        if (complete && (!expected || report_.messages_begun() > begun_before))
            return;
        complain("cannot write the message file in the scratch folder " + scratch_folder_shown() +
                 ": messages are lost");
        failed_ = true;
    }

    definition_outline take_outline() { return std::move(outline_); }

    // The exit code of the reading and its report, once the report is finished.
    int finish() {
        const definition_header* open = outline_.still_open();
        report_.finish(model_, open ? std::optional(still_open_warning(*open)) : std::nullopt);
        return failed_ ? failed : report_.result();
    }

  private:
    static diagnostic still_open_warning(const definition_header& open) {
        diagnostic d;
        d.level = severity::warning;
        d.path = open.path;
        d.line = open.line;
        d.text = open.kind + " \"" + open.name + "\" is still open at the end of input";
        return d;
    }

    // Hands the pending line to the report, with the copy named as its input.
    void take(const std::string& read, const std::string& shown) {
        report_.take(shown_as(std::move(pending_), read, shown), model_);
        pending_.clear();
    }

    const scratch_file messages_{"messages", scratch_use::open};
    std::vector<std::unique_ptr<scratch_file>> reached_by_descriptor_; // copies the library read
    const library_session library_;
    std::ifstream in_;    // the message file, read as the library writes it
    std::string pending_; // a line read without its line end yet
    check_report report_;
    definition_outline outline_;
    definition_model model_; // of the files the library read, in order
    bool failed_ = false;    // a file not read in full, or messages lost
};

struct dump_selection {
    bool templates, accesses, instances;
};

// What the dump of the files left: the exit code, and whether the dump was written.
struct dumped {
    int result;
    bool written;
};

// Reads the files with `read_them`, dumps the selected kinds to `dump_path` and prints the
// diagnostics on standard error; `is_scratch` says the dump goes to a scratch file of the
// tool. `outline` is left with the outline of what was read.
template <class Read>
dumped read_and_dump(const options& opts, const std::string& dump_path, bool is_scratch,
                     dump_selection kinds, Read read_them, definition_outline* outline = nullptr) {
    definition_reading reading(opts, std::cerr);
    if (!reading.ready())
        return {failed, false};
    read_them(reading);
    int status = 0;
    rp_dump(dump_path.c_str(), kinds.templates, kinds.accesses, kinds.instances, &status);
    reading.print_new(status != 0);
    if (status != 0 && is_scratch)
        complain("cannot write the dump in the scratch folder " + scratch_folder_shown());
    const int result = reading.finish();
    if (outline)
        *outline = reading.take_outline();
    return {status == 0 ? result : failed, status == 0};
}

// The dump the library wrote to a scratch file, or nothing after saying why.
std::optional<std::string> read_back(const scratch_file& dump) {
    std::optional<std::string> text = read_input(dump.path(), input_mode::text);
    if (!text)
        complain("cannot read back the dump in the scratch folder " + scratch_folder_shown());
    return text;
}

} // namespace

std::optional<std::string> dump_of_definitions(std::string_view bytes, const std::string& shown,
                                               int& result) {
    const options opts;
    const scratch_file dump("dump", scratch_use::open);
    const dumped d = read_and_dump(opts, dump.path(), true, {true, true, true},
                                   [&](definition_reading& reading) {
                                       reading.read({shown, shown, std::string(bytes)});
                                   });
    result = d.result;
    if (!d.written)
        return std::nullopt;
    std::optional<std::string> text = read_back(dump);
    if (!text)
        result = failed;
    return text;
}

int run_check(const options& opts) {
    definition_reading reading(opts, std::cout);
    if (!reading.ready())
        return failed;
    reading.read_files(opts);
    return reading.finish();
}

int run_list(const options& opts) {
    const scratch_file dump("dump", scratch_use::open);
    definition_outline outline;
    const dumped d = read_and_dump(
        opts, dump.path(), true, {true, true, true},
        [&](definition_reading& reading) { reading.read_files(opts); }, &outline);
    if (!d.written)
        return d.result;
    const std::optional<std::string> text = read_back(dump);
    if (!text)
        return failed;
    std::cout << definition_list(*text, outline);
    return d.result;
}

int run_dump(const options& opts) {
    const scratch_file dump_copy("dump", scratch_use::open);
    const bool to_scratch = !opts.output;
    const dumped d = read_and_dump(opts, to_scratch ? dump_copy.path() : *opts.output, to_scratch,
                                   {opts.templates, opts.accesses, opts.instances},
                                   [&](definition_reading& reading) { reading.read_files(opts); });
    if (!to_scratch || !d.written)
        return d.result;
    const std::optional<std::string> text = read_back(dump_copy);
    if (!text)
        return failed;
    std::cout << *text;
    return d.result;
}

} // namespace reposit_tool
