// The reposit tool's commands: check, list and dump definition files through the public API.
#include "commands.h"

#include "diagnostics.h"
#include "environment.h"
#include "input_once.h"
#include "listing.h"
#include "outline.h"

#include "reposit_int/reposit_int.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <unordered_set>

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

// The diagnostics of the message file, printed as each call of the library leaves them:
// memory holds one line and one message, however many the files give.
class message_report {
  public:
    message_report(const scratch_file& messages, const options& opts, std::ostream& out)
        : in_(messages.path()), opts_(opts), out_(out) {}

    bool readable() const { return in_.is_open(); }

    // Prints what the last call wrote, showing the file `read` by the name `shown`; false when
    // the messages did not all reach the file: the last one is cut short, or none came though
    // the call's status says it wrote some.
    bool print_new(bool expected, const std::string& read = {}, const std::string& shown = {}) {
        const long long begun_before = begun_;
        for (std::string piece;;) {
            std::getline(in_, piece);
            const bool line_ended = !in_.eof();
            pending_ += piece;
            if (!line_ended || in_.bad())
                break;
            take(pending_, read, shown);
            pending_.clear();
        }
        in_.clear();
        const bool complete = pending_.empty() && !parser_.in_message();
        if (!complete) {
            take(std::exchange(pending_, {}), read, shown);
            end_message(parser_.finish());
        }
        return complete && (!expected || begun_ > begun_before);
    }

    // A warning of the tool's own, after the library's messages.
    void print_own(const diagnostic& d) {
        out_ << (opts_.format == diagnostic_format::gnu ? gnu_line(d) : warning_block(d));
        count(d);
    }

    int result() const { return result_; }

  private:
    void take(std::string line, const std::string& read, const std::string& shown) {
        if (!read.empty() && read != shown)
            for (std::size_t at = 0; (at = line.find(read, at)) != std::string::npos;
                 at += shown.size())
                line.replace(at, read.size(), shown);
        const bool was_open = parser_.in_message();
        std::optional<diagnostic> ended = parser_.take(line);
        if (parser_.in_message() && (!was_open || ended))
            ++begun_;
        if (opts_.format == diagnostic_format::messages)
            out_ << line << '\n';
        end_message(std::move(ended));
    }

    void end_message(std::optional<diagnostic> d) {
        if (!d)
            return;
        if (opts_.format == diagnostic_format::gnu)
            out_ << gnu_line(*d);
        count(*d);
    }

    void count(const diagnostic& d) {
        if (d.level == severity::error || opts_.strict)
            result_ = worse(result_, reported);
    }

    std::ifstream in_;
    const options& opts_;
    std::ostream& out_;
    std::string pending_; // a line read without its line end yet
    message_parser parser_;
    long long begun_ = 0; // messages begun so far
    int result_ = clean;
};

// What reading the files leaves for the commands.
struct reading {
    definition_outline outline;
    bool failed = false; // some file was not read in full, or its messages were lost
};

void complain(const std::string& text) {
    std::cerr << "reposit: " << text << "\n";
}

// Reads one input: copied once to a scratch file, which the library and then the outline read.
// An input the tool cannot open or read is left to the library, which reports it as it
// reports any file.
void read_input_file(const std::string& path, const std::string& shown, message_report& report,
                     reading& r) {
    const scratch_file copy("input");
    const input_copy copied = copy_input(path, copy.path());
    if (copied == input_copy::not_written) {
        complain("cannot copy '" + shown + "' to the scratch folder " + scratch_folder_shown());
        r.failed = true;
        return;
    }
    if (copied != input_copy::copied && path == "-") {
        complain("cannot read standard input");
        r.failed = true;
        return;
    }
    const std::string& read = copied == input_copy::copied ? copy.path() : path;
    int status = 0;
    rp_read(directory_variable, read.c_str(), &status);
    if (!report.print_new(status == 1 || status == 2, read, shown)) {
        complain("cannot write the message file in the scratch folder " + scratch_folder_shown() +
                 ": messages of '" + shown + "' are lost");
        r.failed = true;
    }
    if (status == RP_STATUS_NO_MEMORY) {
        complain("out of memory: '" + shown + "' was read only up to the line that did not fit");
        r.failed = true;
    }
    if (status == 1)
        r.failed = true;
    if (status == 1 || read != copy.path())
        return;
    if (const std::unique_ptr<std::FILE, file_closer> in(std::fopen(read.c_str(), "r")); in)
        r.outline.follow(in.get(), shown);
}

// Reads every file in order, each path once as the library would: the path it forms, compared
// without regard to the case of A to Z; standard input once.
void read_files(const options& opts, message_report& report, reading& r) {
    set_variable(directory_variable, nullptr);
    std::unordered_set<std::string> handled;
    for (const std::string& file : opts.files) {
        const bool from_standard_input = file == "-";
        const std::string path = from_standard_input ? file : definition_path(opts.directory, file);
        if (handled.insert(folded_name(path)).second)
            read_input_file(path, from_standard_input ? standard_input_name : path, report, r);
    }
}

diagnostic still_open_warning(const definition_header& open) {
    return {severity::warning,
            open.path,
            open.line,
            open.kind + " \"" + open.name + "\" is still open at the end of input",
            {}};
}

// Starts the library and reads the files, printing the diagnostics on `out`; `then` runs
// with the library still holding what was read, and says whether it succeeded. The exit
// code of the diagnostics and of the reading.
template <class Then>
int read_and_report(const options& opts, reading& r, std::ostream& out, Then then) {
    const scratch_file messages("messages");
    const library_session library(messages);
    if (!library.started()) {
        complain("cannot write the message file in the scratch folder " + scratch_folder_shown());
        return failed;
    }
    message_report report(messages, opts, out);
    if (!report.readable()) {
        complain("cannot read back the message file in the scratch folder " +
                 scratch_folder_shown());
        return failed;
    }
    read_files(opts, report, r);
    const bool done = then(report);
    if (const definition_header* open = r.outline.still_open())
        report.print_own(still_open_warning(*open));
    return r.failed || !done ? failed : report.result();
}

struct dump_selection {
    bool templates, accesses, instances;
};

// What the dump of the files left: the exit code, and whether the dump was written.
struct dumped {
    int result;
    bool written;
};

// Reads the files and dumps the selected kinds to `dump_path`, printing the diagnostics on
// standard error; `is_scratch` says the dump goes to a scratch file of the tool.
dumped read_and_dump(const options& opts, const std::string& dump_path, bool is_scratch,
                     dump_selection kinds, reading& r) {
    bool written = false;
    const int result = read_and_report(opts, r, std::cerr, [&](message_report& report) {
        int status = 0;
        rp_dump(dump_path.c_str(), kinds.templates, kinds.accesses, kinds.instances, &status);
        report.print_new(status != 0);
        if (status != 0 && is_scratch)
            complain("cannot write the dump in the scratch folder " + scratch_folder_shown());
        written = status == 0;
        return written;
    });
    return {result, written};
}

// Prints the dump the library wrote to a scratch file, with `shape` applied; false after
// saying why when it cannot be read back.
template <class Shape> bool print_dump(const scratch_file& dump, Shape shape) {
    const std::optional<std::string> text = read_input(dump.path(), input_mode::text);
    if (!text) {
        complain("cannot read back the dump in the scratch folder " + scratch_folder_shown());
        return false;
    }
    std::cout << shape(*text);
    return true;
}

} // namespace

int run_check(const options& opts) {
    reading r;
    return read_and_report(opts, r, std::cout, [](message_report&) { return true; });
}

int run_list(const options& opts) {
    const scratch_file dump("dump");
    reading r;
    const dumped d = read_and_dump(opts, dump.path(), true, {true, true, true}, r);
    if (d.written &&
        !print_dump(dump, [&](std::string_view text) { return definition_list(text, r.outline); }))
        return failed;
    return d.result;
}

int run_dump(const options& opts) {
    const scratch_file dump_copy("dump");
    reading r;
    const bool to_scratch = !opts.output;
    const dumped d = read_and_dump(opts, to_scratch ? dump_copy.path() : *opts.output, to_scratch,
                                   {opts.templates, opts.accesses, opts.instances}, r);
    if (to_scratch && d.written &&
        !print_dump(dump_copy, [](std::string_view text) { return text; }))
        return failed;
    return d.result;
}

} // namespace reposit_tool
