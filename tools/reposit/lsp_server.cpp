// SPDX-License-Identifier: Apache-2.0
// reposit lsp: diagnostics from the checker, and hover, definition, completion, symbols and
// folding from the model, for the documents a client opens.
#include "lsp_server.h"

#include "child_process.h"
#include "definition_model.h"
#include "document_queries.h"
#include "environment.h"
#include "lsp_events.h"
#include "lsp_model_list.h"
#include "lsp_scratch.h"
#include "lsp_transport.h"
#include "lsp_uri.h"

#include "reposit_int/reposit_int.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifndef RP_DOCS_FROM_PROGRAM
#define RP_DOCS_FROM_PROGRAM "../share/doc/reposit_int/docs"
#endif

namespace reposit_tool {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// JSON-RPC and LSP error codes.
enum class rpc_error : int {
    parse = -32700,
    invalid_request = -32600,
    no_method = -32601,
    invalid_params = -32602,
    internal = -32603,
    // This code is LSP's own; the ones above are JSON-RPC's.
    not_initialized = -32002,
};

// The headings of the reading messages in the messages page, as anchors.
struct message_anchor {
    // Compared with the number after the last dot of a checker tag.
    int code;
    std::string_view anchor;
};
// The array's size has to equal the number of entries. A larger one would add zeroed entries, and
// code 0 is what diagnostics_for() takes for a tag without a dot. A code that is not listed gets
// no link.
constexpr std::array<message_anchor, 18> message_anchors{{
    {2, "2-the-file-cannot-be-opened"},
    {11, "11-unknown-class-token"},
    {12, "12-one-endobject-too-many"},
    {13, "13-endobject-missing"},
    {14, "14-attribute-outside-an-object"},
    {15, "15-definition-not-closed-warning"},
    {16, "16-end-line-out-of-place-warning"},
    {17, "17-a-definition-object-or-attribute-without-a-name"},
    {18, "18-object-outside-a-definition"},
    {19, "19-name-already-defined"},
    {20, "20-root-object-of-another-template"},
    {21, "21-second-root-object"},
    {22, "22-object-defined-twice"},
    {23, "23-attribute-defined-twice"},
    {24, "24-no-template-with-that-root"},
    {25, "25-no-such-object-in-the-template"},
    {26, "26-object-under-the-wrong-parent"},
    {27, "27-no-such-attribute-in-the-template"},
}};

// The messages page beside this program: where an installed tree keeps it relative to the
// program, else, for the program of a build tree, the source tree's; empty when neither is
// there, and the diagnostics then carry no link.
std::string messages_page(const std::string& program) {
    std::error_code error;
    const fs::path folder = fs::path(program).parent_path();
    const fs::path installed = folder / RP_DOCS_FROM_PROGRAM / "messages.md";
    if (fs::is_regular_file(installed, error))
        return uri_of_path(fs::weakly_canonical(installed, error).string());
#if defined(RP_BUILD_PROGRAM_FOLDER) && defined(RP_SOURCE_DOCS)
    const fs::path source = fs::path(RP_SOURCE_DOCS) / "messages.md";
    if (fs::equivalent(folder, RP_BUILD_PROGRAM_FOLDER, error) &&
        fs::is_regular_file(source, error))
        return uri_of_path(source.string());
#endif
    return {};
}

// The name of a document's copy: its file name, in the bytes any file system takes (an
// untitled document's URI may carry others).
std::string copy_name(const std::string& path) {
    // Different names may become equal here, as "a b.def" and "a_b.def" do. The numbered folders
    // in check() keep their copies apart.
    std::string name = fs::path(path).filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            c = '_';
    return name.empty() ? "document.def" : name;
}

// Whole lines from `first` up to `end` (from 0), as a range of the protocol.
json line_range(long first, long end) {
    return {{"start", {{"line", first}, {"character", 0}}},
            {"end", {{"line", end}, {"character", 0}}}};
}

// A diagnostic of the server's own: 1 an error, 2 a warning.
json diagnostic_json(json range, int severity, const std::string& message) {
    return {{"range", std::move(range)},
            {"severity", severity},
            {"source", "reposit"},
            {"message", message}};
}

struct document {
    std::string uri, path, text;
    long version = 0;
    // Counts the changes to its text and to the files before it: a check answers for the
    // generation it was started at.
    std::uint64_t generation = 1;
    // The model of the files up to this one, for the queries, made at `model_generation`.
    std::shared_ptr<const definition_model> model;
    std::size_t file = none;
    std::uint64_t model_generation = 0;
    // The files it is read after and its list, as last looked up, and what the list refused.
    std::vector<std::string> files;
    std::string list_path;
    std::vector<model_refusal> refusals;
    bool wanted = true;        // a check of the current generation is wanted
    std::uint64_t running = 0; // its check in flight, or 0
};

// The document's text, or a file it is read after, changed: what was made of it before
// answers for an older generation, and a check of the new one is wanted.
void outdate(document& d) {
    ++d.generation;
    d.wanted = true;
}

// What a document is checked and looked up with: its model's files and their texts.
struct model_inputs {
    model_list list;
    std::vector<std::string> texts;
    std::vector<bool> open; // the text is the editor's
    std::vector<model_refusal> refusals;
};

std::shared_ptr<const definition_model> model_of(const model_inputs& in) {
    auto model = std::make_shared<definition_model>();
    for (std::size_t i = 0; i < in.list.files.size(); ++i)
        model->follow(in.list.files[i].path, in.texts[i]);
    return model;
}

// A check in flight: the checker's process, waited for by a thread of its own, with what
// its answer is read against.
struct check_run {
    std::string uri;
    std::uint64_t generation = 0;
    std::shared_ptr<const definition_model> model;
    std::size_t file = none;
    std::map<std::string, std::string> shown_paths; // what the checker prints: the real path
    std::string copies;                             // the folder of the editor's texts
    std::unique_ptr<tool_child> child;
    std::optional<std::string> output; // set by the waiting thread before it reports
    std::thread waiter;
};

class language_server {
  public:
    language_server(std::ostream& out, std::string program, std::shared_ptr<event_queue> events)
        : out_(out), program_(std::move(program)), messages_url_(messages_page(program_)),
          events_(std::move(events)) {}
    // Ends the checks in flight, then the scratch folder goes with what it holds.
    ~language_server();
    language_server(const language_server&) = delete;
    language_server& operator=(const language_server&) = delete;

    // Handles one message; false once the client said exit.
    bool handle(const frame& f);
    // Publishes the answer of check `serial` when its text is still the newest.
    void check_ended(std::uint64_t serial) noexcept;
    // Starts a check of each document that wants one and has none in flight. Called when
    // no message waits, so that a burst of changes is checked once, at its last text.
    void start_wanted_checks() noexcept;
    int exit_status() const { return shut_down_ ? 0 : 1; }
    // Whether the client can still be written to.
    bool connected() const { return static_cast<bool>(out_); }

  private:
    // Sends one message of the protocol; bytes that are not UTF-8 go as U+FFFD.
    void send(json message) {
        // The replace handler matters because document texts and checker output may hold bytes
        // that are not UTF-8; the default handler would throw on them.
        message["jsonrpc"] = "2.0";
        write_message(out_, message.dump(-1, ' ', false, json::error_handler_t::replace));
    }
    // A notification, even of a method that answers requests, gets no answer.
    void answer(const json& request, json result) {
        if (!request.contains("id"))
            return;
        send({{"id", request["id"]}, {"result", std::move(result)}});
    }
    // Does not look whether the message was a request, so callers test for an id first. The
    // exception is a message that could not be parsed, which is answered with a null id.
    void fail(const json& id, rpc_error code, const std::string& message) {
        send({{"id", id}, {"error", {{"code", static_cast<int>(code)}, {"message", message}}}});
    }
    void notify(const std::string& method, json params) {
        send({{"method", method}, {"params", std::move(params)}});
    }

    json initialize(const json& params);
    void opened(const json& params);
    void changed(const json& params);
    void closed(const json& params);
    void files_changed(const json& params);
    // The document's text or the files before it changed: it, and each open document read
    // after it, want a check.
    void touched(document& d);
    model_inputs gather(const document& d) const;
    void remember_model(document& d, const model_inputs& inputs,
                        std::shared_ptr<const definition_model> model);
    void start_check(document& d);
    void publish_check(std::uint64_t serial);
    void log(const std::string& text) noexcept;
    void publish(const document& d, json diagnostics);
    void publish_list(const std::string& list_path);
    json not_checked(const document& d, const std::string& why, long list_line) const;
    const document* model_at(const json& params);
    json position(const source_file& file, long line, long byte) const;
    json range(const source_file& file, const text_span& span) const;
    json location_json(const definition_model& model, std::size_t file,
                       const text_span& span) const;
    json symbol_json(const source_file& file, const symbol& s) const;
    const document* open_at(const std::string& path) const;
    json diagnostics_for(const check_run& run, const std::string& output);

    std::ostream& out_;
    std::string program_;
    scratch_folder scratch_; // the copies of the editor's texts, a folder for each check
    std::map<std::string, document> documents_; // by URI
    std::string messages_url_;                  // empty: no page to link to
    bool initialized_ = false, shut_down_ = false, utf8_ = false;
    // What the client can show: Markdown in a hover, and notes as related information.
    text_format hover_format_ = text_format::markdown;
    bool related_information_ = false;
    std::shared_ptr<event_queue> events_;
    std::map<std::uint64_t, check_run> checks_; // in flight, by serial
    std::uint64_t last_check_ = 0;
    std::map<std::string, bool> lists_refusing_; // lists given diagnostics, and whether any
};

language_server::~language_server() {
    for (auto& [serial, run] : checks_)
        run.child->stop();
    for (auto& [serial, run] : checks_)
        if (run.waiter.joinable())
            run.waiter.join();
}

json language_server::initialize(const json& params) {
    initialized_ = true;
    const json::json_pointer encodings("/capabilities/general/positionEncodings");
    if (params.contains(encodings) && params.at(encodings).is_array())
        for (const json& e : params.at(encodings))
            utf8_ = utf8_ || e == "utf-8";
    if (const auto options = params.find("initializationOptions");
        options != params.end() && options->is_object() && options->contains("messagesUrl") &&
        (*options)["messagesUrl"].is_string())
        messages_url_ = (*options)["messagesUrl"].get<std::string>();
    // The client's first choice of the formats it names; Markdown when it names none.
    const json::json_pointer formats("/capabilities/textDocument/hover/contentFormat");
    if (params.contains(formats) && params.at(formats).is_array() && !params.at(formats).empty())
        hover_format_ =
            params.at(formats).front() == "plaintext" ? text_format::plain : text_format::markdown;
    const json::json_pointer related(
        "/capabilities/textDocument/publishDiagnostics/relatedInformation");
    related_information_ = params.contains(related) && params.at(related) == true;
    json capabilities = {
        {"positionEncoding", utf8_ ? "utf-8" : "utf-16"},
        {"textDocumentSync",
         {{"openClose", true}, {"change", 1}, {"save", {{"includeText", false}}}}},
        {"hoverProvider", true},
        {"definitionProvider", true},
        {"completionProvider", {{"triggerCharacters", json::array({" "})}}},
        {"documentSymbolProvider", true},
        {"foldingRangeProvider", true},
    };
    return {{"capabilities", capabilities},
            {"serverInfo", {{"name", "reposit"}, {"version", RP_VERSION_STRING}}}};
}

// The open document of a file, or none.
const document* language_server::open_at(const std::string& path) const {
    for (const auto& [uri, d] : documents_)
        if (d.path == path)
            return &d;
    return nullptr;
}

void language_server::touched(document& d) {
    for (auto& [uri, other] : documents_)
        if (&other == &d ||
            std::find(other.files.begin(), other.files.end(), d.path) != other.files.end())
            outdate(other);
}

void language_server::opened(const json& params) {
    const json& item = params.at("textDocument");
    document d;
    d.uri = item.at("uri").get<std::string>();
    d.path = normal_path(path_of_uri(d.uri));
    d.text = item.at("text").get<std::string>();
    d.version = item.value("version", 0L);
    const std::string uri = d.uri;
    // Opened again without a close: its check in flight stays the one.
    if (const auto was = documents_.find(uri); was != documents_.end()) {
        d.generation = was->second.generation + 1;
        d.running = was->second.running;
    }
    touched(documents_[uri] = std::move(d));
}

void language_server::changed(const json& params) {
    const json& item = params.at("textDocument");
    const auto found = documents_.find(item.at("uri").get<std::string>());
    if (found == documents_.end())
        return;
    // Whole texts only (sync kind 1): the last change is the document. Read whole before
    // any of it is taken, so that a change of the wrong shape changes nothing.
    const json& changes = params.at("contentChanges");
    const long version = item.value("version", found->second.version);
    if (!changes.is_array() || changes.empty())
        return;
    std::string text = changes.back().at("text").get<std::string>();
    found->second.text = std::move(text);
    found->second.version = version;
    touched(found->second);
}

void language_server::closed(const json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const auto found = documents_.find(uri);
    if (found == documents_.end())
        return;
    // Those read after it read the file on disk from now on.
    touched(found->second);
    const std::string list = found->second.list_path;
    if (found->second.running != 0)
        checks_.at(found->second.running).child->stop();
    documents_.erase(found);
    notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
    publish_list(list);
}

// A file changed on disk: the documents read after it, and those under a list that changed,
// want a check; all of them when the change names no file.
void language_server::files_changed(const json& params) {
    std::vector<std::string> paths;
    bool all = !params.contains("changes") || !params.at("changes").is_array();
    if (!all)
        for (const json& c : params.at("changes")) {
            const std::string uri = c.at("uri").get<std::string>();
            all = all || !uri.starts_with("file://");
            paths.push_back(normal_path(path_of_uri(uri)));
        }
    for (auto& [uri, d] : documents_) {
        bool reads = all;
        for (const std::string& p : paths) {
            const fs::path changed(p);
            reads = reads || p == d.list_path ||
                    std::find(d.files.begin(), d.files.end(), p) != d.files.end() ||
                    (changed.filename() == model_file_name &&
                     d.path.starts_with(changed.parent_path().string()));
        }
        if (reads)
            outdate(d);
    }
}

model_inputs language_server::gather(const document& d) const {
    model_inputs in;
    in.list = model_files(d.path);
    in.refusals = in.list.refusals;
    for (const listed_file& f : in.list.files) {
        const document* const open = open_at(f.path);
        in.open.push_back(open != nullptr);
        if (open) {
            in.texts.push_back(open->text);
            continue;
        }
        file_text read = read_model_file(f.path);
        if (!read.refusal.empty())
            in.refusals.push_back(
                {f.line, fs::path(f.path).filename().string() + " is not read: " + read.refusal});
        in.texts.push_back(std::move(read.text).value_or(""));
    }
    return in;
}

// Keeps the model made of `inputs` for the queries, and what the list refused.
void language_server::remember_model(document& d, const model_inputs& inputs,
                                     std::shared_ptr<const definition_model> model) {
    d.model = std::move(model);
    d.file = inputs.list.files.size() - 1;
    d.model_generation = d.generation;
    d.files.clear();
    for (const listed_file& f : inputs.list.files)
        d.files.push_back(f.path);
    const std::string old_list = std::exchange(d.list_path, inputs.list.list_path);
    d.refusals = inputs.refusals;
    if (old_list != d.list_path)
        publish_list(old_list);
    publish_list(d.list_path);
}

void language_server::publish(const document& d, json diagnostics) {
    notify("textDocument/publishDiagnostics",
           {{"uri", d.uri}, {"version", d.version}, {"diagnostics", std::move(diagnostics)}});
}

// The refusals of a model's list, on the list itself: those the open documents met.
void language_server::publish_list(const std::string& list_path) {
    if (list_path.empty())
        return;
    json found = json::array();
    std::vector<long> lines;
    for (const auto& [uri, d] : documents_)
        if (d.list_path == list_path)
            for (const model_refusal& r : d.refusals) {
                if (std::find(lines.begin(), lines.end(), r.line) != lines.end())
                    continue;
                lines.push_back(r.line);
                const long line = std::max(0L, r.line - 1);
                found.push_back(
                    diagnostic_json(line_range(line, r.line > 0 ? line + 1 : 0), 1, r.text));
            }
    // Once cleared, a list is left alone until it has something to say again.
    bool& had = lists_refusing_[list_path];
    if (found.empty() && !had)
        return;
    had = !found.empty();
    const document* const open = open_at(list_path);
    notify("textDocument/publishDiagnostics",
           {{"uri", open ? open->uri : uri_of_path(list_path)}, {"diagnostics", found}});
}

// The one diagnostic of a document that is not checked, at its start: why, and the line of
// its model's list that says so (0: none).
json language_server::not_checked(const document& d, const std::string& why, long list_line) const {
    json diagnostic = diagnostic_json(line_range(0, 0), 1, "The document is not checked: " + why);
    if (list_line > 0 && related_information_)
        diagnostic["relatedInformation"] =
            json::array({{{"location",
                           {{"uri", uri_of_path(d.list_path)},
                            {"range", line_range(list_line - 1, list_line)}}},
                          {"message", "listed here"}}});
    return json::array({diagnostic});
}

// The model and the checker's diagnostics for the document and the files before it.
void language_server::start_check(document& d) {
    d.wanted = false;
    model_inputs in = gather(d);
    std::shared_ptr<const definition_model> model = model_of(in);
    remember_model(d, in, model);
    if (!in.refusals.empty()) {
        const model_refusal& first = in.refusals.front();
        const std::string where =
            first.line > 0 ? "line " + std::to_string(first.line) + " of " + model_file_name + ": "
                           : std::string();
        publish(d, not_checked(d, where + first.text, first.line));
        return;
    }

    const std::uint64_t serial = ++last_check_;
    check_run& run = checks_[serial];
    run.uri = d.uri;
    run.generation = d.generation;
    run.model = std::move(model);
    run.file = d.file;
    run.copies = (fs::path(scratch_.path()) / std::to_string(serial)).string();
    std::vector<std::string> given{"check", "--format=gnu"}; // then the files it is to read
    for (std::size_t i = 0; i < in.list.files.size(); ++i) {
        const std::string& real = in.list.files[i].path;
        std::string path = real;
        if (in.open[i]) {
            // The editor's text, unsaved perhaps, in a copy of the same name. A copy that
            // cannot be written is reported as a file the checker cannot read.
            const fs::path copy = fs::path(run.copies) / std::to_string(i) / copy_name(real);
            std::error_code error;
            fs::create_directories(copy.parent_path(), error);
            write_bytes(copy.string(), in.texts[i]);
            path = copy.string();
        }
        given.push_back(path);
        run.shown_paths[path] = real;
    }
    run.child = std::make_unique<tool_child>(program_, given);
    log("checking " + fs::path(d.path).filename().string() + " after " +
        std::to_string(in.list.files.size() - 1) + " files");
    d.running = serial;
    const auto wait = [&run, serial, events = events_] {
        run.output = run.child->finish();
        server_event e;
        e.what = server_event::kind::check_ended;
        e.check = serial;
        events->push(std::move(e));
    };
    try {
        run.waiter = std::thread(wait);
    } catch (const std::system_error&) {
        wait(); // no thread to spare: this check is waited for here
    }
}

void language_server::check_ended(std::uint64_t serial) noexcept {
    try {
        publish_check(serial);
    } catch (const std::exception& e) {
        log(std::string("a check's answer is lost: ") + e.what());
    }
}

void language_server::publish_check(std::uint64_t serial) {
    const auto found = checks_.find(serial);
    if (found == checks_.end())
        return;
    check_run& run = found->second;
    if (run.waiter.joinable())
        run.waiter.join();
    const auto open = documents_.find(run.uri);
    if (open != documents_.end() && open->second.running == serial) {
        document& d = open->second;
        d.running = 0;
        // A result for an older text is passed over: the check of the newest comes next.
        if (d.generation == run.generation)
            publish(d, run.output ? diagnostics_for(run, *run.output)
                                  : not_checked(d, run.child->failure(), 0));
    }
    std::error_code error;
    fs::remove_all(run.copies, error);
    checks_.erase(found);
}

void language_server::start_wanted_checks() noexcept {
    for (auto& [uri, d] : documents_)
        if (d.wanted && d.running == 0) {
            try {
                start_check(d);
            } catch (const std::exception& e) {
                log("the check of " + d.uri + " is not started: " + e.what());
            }
        }
}

// A line of the server's log, where the client shows it. Losing it loses nothing else.
void language_server::log(const std::string& text) noexcept {
    try {
        notify("window/logMessage", {{"type", 4}, {"message", text}});
    } catch (const std::exception&) {
    }
}

json language_server::position(const source_file& file, long line, long byte) const {
    return {{"line", std::max(0L, line - 1)},
            {"character", to_client_column(file.physical_line(line), byte, utf8_)}};
}

json language_server::range(const source_file& file, const text_span& span) const {
    return {{"start", position(file, span.line, span.column)},
            {"end", position(file, span.end_line, span.end_column)}};
}

json language_server::location_json(const definition_model& model, std::size_t file,
                                    const text_span& span) const {
    // An open document keeps the client's own spelling of its URI.
    const std::string& path = model.files()[file].path;
    const document* const open = open_at(path);
    const std::string uri = open ? open->uri : uri_of_path(path);
    return {{"uri", uri}, {"range", range(model.files()[file], span)}};
}

// One line of the checker's gnu format: PATH:LINE:COLUMN: LEVEL: TEXT [TAG].
struct checker_line {
    std::string path;
    // Both count from 1 as printed, and stay 0 where the line carries no number.
    long line = 0, column = 0;
    std::string level, text, tag;
};

std::optional<checker_line> parse_checker_line(std::string_view line,
                                               const std::map<std::string, std::string>& shown) {
    checker_line c;
    // The longest path given that starts the line: one path may start another.
    std::size_t prefix = 0;
    for (const auto& [given, real] : shown)
        if (given.size() > prefix && line.starts_with(given) && line.size() > given.size() &&
            line[given.size()] == ':') {
            c.path = real;
            prefix = given.size();
        }
    if (c.path.empty())
        return std::nullopt;
    line.remove_prefix(prefix + 1);
    const auto number = [&](long& n) {
        std::size_t i = 0;
        // At most nine digits are read, so the value fits a long of 32 bits. A number not followed
        // by a colon is not consumed.
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && i < 9; ++i)
            n = n * 10 + (line[i] - '0');
        if (i == 0 || i >= line.size() || line[i] != ':')
            return false;
        line.remove_prefix(i + 1);
        return true;
    };
    if (number(c.line))
        number(c.column);
    if (line.starts_with(' '))
        line.remove_prefix(1);
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos)
        return std::nullopt;
    c.level = line.substr(0, colon);
    line.remove_prefix(colon + 2);
    if (line.ends_with(']'))
        if (const std::size_t open = line.rfind(" ["); open != std::string_view::npos) {
            // The 3 stands for the space and both brackets: in "text [x.14]", 11 characters with
            // `open` at 4, the tag has 11 - 4 - 3 = 4. Searching from the back leaves earlier
            // brackets in the text.
            c.tag = line.substr(open + 2, line.size() - open - 3);
            line = line.substr(0, open);
        }
    c.text = line;
    return c;
}

// A note as a line of its diagnostic's message, for a client that shows no related
// information: its place, unless it is the diagnostic's own line, then its text.
std::string folded_note(const definition_model& model, std::size_t file, long line, long own_line,
                        const std::string& text) {
    if (line == own_line)
        return text;
    const std::string place =
        own_line > 0
            ? "line " + std::to_string(line)
            : fs::path(model.files()[file].path).filename().string() + ":" + std::to_string(line);
    return place + ": " + text;
}

json language_server::diagnostics_for(const check_run& run, const std::string& output) {
    const definition_model& model = *run.model;
    const std::map<std::string, std::string>& shown_paths = run.shown_paths;
    json found = json::array();
    bool last_is_ours = false;
    long last_line = 0; // of the last diagnostic of the document's own
    for (std::size_t start = 0; start < output.size();) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::optional<checker_line> c =
            parse_checker_line(std::string_view(output).substr(start, end - start), shown_paths);
        start = end + 1;
        if (!c)
            continue;
        const std::size_t file = model.file_named(c->path);
        if (file == none)
            continue;
        const source_file& source = model.files()[file];
        // The word at the place, or the place alone on an empty line.
        const long line = std::max(1L, c->line);
        const long column = std::max(0L, c->column - 1);
        const std::string_view text = source.physical_line(line);
        const std::size_t word_end = text.find_first_of(" \t", static_cast<std::size_t>(column));
        const text_span span{
            line, column, line,
            std::max(column, static_cast<long>(word_end == std::string_view::npos ? text.size()
                                                                                  : word_end))};
        if (c->level == "note") {
            if (last_is_ours && related_information_)
                found.back()["relatedInformation"].push_back(
                    {{"location", location_json(model, file, span)}, {"message", c->text}});
            else if (last_is_ours)
                found.back()["message"] =
                    found.back()["message"].get<std::string>() + "\n" +
                    folded_note(model, file, line, file == run.file ? last_line : 0, c->text);
            continue;
        }
        last_is_ours = file == run.file;
        if (!last_is_ours)
            continue;
        last_line = line;
        json diagnostic =
            diagnostic_json(range(source, span), c->level == "error" ? 1 : 2, c->text);
        if (related_information_)
            diagnostic["relatedInformation"] = json::array();
        if (!c->tag.empty())
            diagnostic["code"] = c->tag;
        if (!c->tag.empty() && !messages_url_.empty()) {
            const std::size_t dot = c->tag.rfind('.');
            const int code = dot == std::string::npos ? 0 : std::atoi(c->tag.c_str() + dot + 1);
            for (const message_anchor& a : message_anchors)
                if (a.code == code)
                    diagnostic["codeDescription"] = {
                        {"href", messages_url_ + "#" + std::string(a.anchor)}};
        }
        found.push_back(std::move(diagnostic));
    }
    return found;
}

// A line or character of a position: an unsigned integer of the protocol's 32 bits.
long place_number(const json& n) {
    if (!n.is_number_unsigned() || n.get<std::uint64_t>() > 0x7FFFFFFF)
        throw std::invalid_argument("a position holds numbers from 0 to 2^31 - 1");
    return static_cast<long>(n.get<std::uint64_t>());
}

// The document a request names, with the model of its newest text: a query does not wait
// for the check.
const document* language_server::model_at(const json& params) {
    const auto found = documents_.find(params.at("textDocument").at("uri").get<std::string>());
    if (found == documents_.end())
        return nullptr;
    document& d = found->second;
    if (d.model_generation != d.generation) {
        const model_inputs in = gather(d);
        remember_model(d, in, model_of(in));
    }
    return &d;
}

json language_server::symbol_json(const source_file& file, const symbol& s) const {
    // Indexed by the symbol's kind, so the order has to follow that enumeration.
    static constexpr std::array<int, 5> kinds{5, 11, 19, 23,
                                              8}; // Class, Interface, Object, Struct, Field
    json children = json::array();
    for (const symbol& c : s.children)
        children.push_back(symbol_json(file, c));
    // LSP does not allow an empty symbol name, hence the placeholder.
    json j = {{"name", s.name.empty() ? std::string("(unnamed)") : s.name},
              {"kind", kinds[static_cast<std::size_t>(s.kind)]},
              {"range", range(file, s.range)},
              {"selectionRange", range(file, s.selection)},
              {"children", children}};
    if (!s.detail.empty())
        j["detail"] = s.detail;
    return j;
}

bool language_server::handle(const frame& f) {
    if (f.what == frame::kind::too_long) {
        fail(nullptr, rpc_error::invalid_request,
             "the message is longer than " + std::to_string(largest_body >> 20) + " MiB");
        return true;
    }
    json message = json::parse(f.body, nullptr, false);
    if (message.is_discarded()) {
        fail(nullptr, rpc_error::parse, "the message is not JSON");
        return true;
    }
    if (!message.is_object()) {
        fail(nullptr, rpc_error::invalid_request, "the message is not a JSON object");
        return true;
    }
    // A request's id is a number or a text; with another, its answer could name no request.
    const auto id = message.find("id");
    const bool request = id != message.end();
    if (request && !id->is_number_integer() && !id->is_string()) {
        fail(nullptr, rpc_error::invalid_request, "the id is neither a number nor a text");
        return true;
    }
    const auto named = message.find("method");
    if (named == message.end()) {
        if (request && !message.contains("result") && !message.contains("error"))
            fail(*id, rpc_error::invalid_request, "no method");
        return true; // a response to a request of ours: none are sent
    }
    if (!named->is_string()) {
        if (request)
            fail(*id, rpc_error::invalid_request, "the method is not a text");
        return true;
    }
    const std::string method = named->get<std::string>();
    const json params = message.value("params", json::object());
    if (method == "exit")
        return false;
    try {
        if (method == "initialize") {
            if (initialized_ && request)
                fail(*id, rpc_error::invalid_request, "initialize comes once");
            else if (!initialized_)
                answer(message, initialize(params));
            return true;
        }
        if (!initialized_) {
            if (request)
                fail(*id, rpc_error::not_initialized, "initialize comes first");
            return true;
        }
        // After shutdown only exit is served.
        if (shut_down_) {
            if (request)
                fail(*id, rpc_error::invalid_request, "the server is shut down");
            return true;
        }
        if (method == "shutdown") {
            shut_down_ = true;
            answer(message, nullptr);
        } else if (method == "textDocument/didOpen") {
            opened(params);
        } else if (method == "textDocument/didChange") {
            changed(params);
        } else if (method == "textDocument/didSave") {
            const auto found =
                documents_.find(params.at("textDocument").at("uri").get<std::string>());
            // Saving is the way to have files on disk read again where no client watches them.
            if (found != documents_.end())
                touched(found->second);
        } else if (method == "textDocument/didClose") {
            closed(params);
        } else if (method == "workspace/didChangeWatchedFiles") {
            files_changed(params);
        } else if (method == "textDocument/hover" || method == "textDocument/definition" ||
                   method == "textDocument/completion") {
            const document* d = model_at(params);
            json result = nullptr;
            if (d) {
                const definition_model& model = *d->model;
                const source_file& file = model.files()[d->file];
                const long line = place_number(params.at("position").at("line")) + 1;
                const long column =
                    from_client_column(file.physical_line(line),
                                       place_number(params.at("position").at("character")), utf8_);
                if (method == "textDocument/hover") {
                    if (const auto text = hover_at(model, d->file, line, column, hover_format_))
                        result = {{"contents",
                                   {{"kind", hover_format_ == text_format::plain ? "plaintext"
                                                                                 : "markdown"},
                                    {"value", *text}}}};
                } else if (method == "textDocument/definition") {
                    if (const auto target = definition_at(model, d->file, line, column))
                        result = location_json(model, target->file, target->span);
                } else {
                    result = json::array();
                    static constexpr std::array<int, 3> kinds{14, 22, 5}; // Keyword, Struct, Field
                    for (const completion& c : completions_at(model, d->file, line, column))
                        result.push_back({{"label", c.label},
                                          {"insertText", c.insert},
                                          {"detail", c.detail},
                                          {"kind", kinds[static_cast<std::size_t>(c.kind)]}});
                }
            }
            answer(message, result);
        } else if (method == "textDocument/documentSymbol" ||
                   method == "textDocument/foldingRange") {
            const document* d = model_at(params);
            json result = json::array();
            if (d && method == "textDocument/documentSymbol") {
                for (const symbol& s : symbols_of(*d->model, d->file))
                    result.push_back(symbol_json(d->model->files()[d->file], s));
            } else if (d) {
                for (const fold& f : folds_of(*d->model, d->file))
                    if (f.last > f.first)
                        result.push_back({{"startLine", f.first - 1}, {"endLine", f.last - 1}});
            }
            answer(message, result);
        } else if (request) {
            fail(*id, rpc_error::no_method, "not served: " + method);
        }
    } catch (const json::exception& e) {
        if (request)
            fail(*id, rpc_error::invalid_params, e.what());
    } catch (const std::invalid_argument& e) {
        if (request)
            fail(*id, rpc_error::invalid_params, e.what());
    } catch (const std::bad_alloc&) {
        if (request)
            fail(*id, rpc_error::internal, "out of memory");
    } catch (const std::exception& e) {
        if (request)
            fail(*id, rpc_error::internal, e.what());
    }
    return true;
}

} // namespace

int run_language_server(std::istream& in, std::ostream& out, const std::string& program) {
    const auto events = std::make_shared<event_queue>();
    // Before any thread starts, so that each leaves the stop signals to the watcher.
    const stop_signals stops(events);
    language_server server(out, program, events);
    // Reading must not flush the output (standard input is tied to standard output): the
    // reader's thread would write beside the server's.
    in.tie(nullptr);
    read_messages_into(in, events);
    for (;;) {
        const server_event e = events->pop();
        switch (e.what) {
        case server_event::kind::message:
            if (!server.handle(e.message))
                return server.exit_status();
            break;
        case server_event::kind::check_ended:
            server.check_ended(e.check);
            break;
        case server_event::kind::input_ended:
            return 1; // the input ended without exit
        case server_event::kind::stop:
            return 128 + e.signal;
        }
        if (!server.connected())
            return 1; // the client went away
        if (events->empty())
            server.start_wanted_checks();
    }
}

} // namespace reposit_tool
