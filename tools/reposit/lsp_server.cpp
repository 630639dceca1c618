// SPDX-License-Identifier: Apache-2.0
// reposit lsp: diagnostics from the checker, and hover, definition, completion, symbols and
// folding from the model, for the documents a client opens.
#include "lsp_server.h"

#include "child_process.h"
#include "definition_model.h"
#include "document_queries.h"
#include "environment.h"
#include "input_once.h"
#include "lsp_transport.h"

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
    not_initialized = -32002,
};

// The headings of the reading messages in the messages page, as anchors.
struct message_anchor {
    int code;
    std::string_view anchor;
};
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

// file:// URIs and paths, with the percent escapes of the bytes a path may hold.
std::string path_of_uri(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.starts_with(scheme))
        uri.remove_prefix(scheme.size());
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        const auto hex = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        if (uri[i] == '%' && i + 2 < uri.size() && hex(uri[i + 1]) >= 0 && hex(uri[i + 2]) >= 0) {
            path.push_back(static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2])));
            i += 2;
        } else {
            path.push_back(uri[i]);
        }
    }
    // file:///C:/models/pump.def names C:/models/pump.def.
    if (path.size() > 2 && path[0] == '/' && path[2] == ':')
        path.erase(0, 1);
    return path;
}

std::string uri_of_path(const std::string& path) {
    constexpr std::string_view plain = "-._~/:";
    std::string uri = path.starts_with('/') ? "file://" : "file:///";
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\')
            uri.push_back('/');
        else if (std::isalnum(u) || plain.find(c) != std::string_view::npos) {
            uri.push_back(c);
        } else {
            constexpr std::string_view digits = "0123456789ABCDEF";
            uri.append({'%', digits[u >> 4], digits[u & 15]});
        }
    }
    return uri;
}

// Columns as the client counts them: bytes with UTF-8, else UTF-16 code units.
long to_client_column(std::string_view line, long byte, bool utf8) {
    if (utf8)
        return byte;
    long units = 0;
    for (long i = 0; i < byte && static_cast<std::size_t>(i) < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[static_cast<std::size_t>(i)]);
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units + std::max(0L, byte - static_cast<long>(line.size()));
}

long from_client_column(std::string_view line, long units, bool utf8) {
    if (utf8)
        return units;
    long byte = 0;
    for (long counted = 0; counted < units && static_cast<std::size_t>(byte) < line.size();) {
        const auto c = static_cast<unsigned char>(line[static_cast<std::size_t>(byte)]);
        const long length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        counted += c >= 0xF0 ? 2 : 1;
        byte += length;
    }
    return std::min(byte, static_cast<long>(line.size()));
}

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

std::string normal_path(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? path : absolute.string();
}

// The model's files as reposit.model lists them, up to and including `document`; the
// document alone without such a list, or when the list leaves it out.
std::vector<std::string> model_files(const std::string& document) {
    std::error_code error;
    for (fs::path dir = fs::path(document).parent_path(); !dir.empty(); dir = dir.parent_path()) {
        const fs::path list = dir / model_file_name;
        if (fs::is_regular_file(list, error)) {
            std::vector<std::string> files;
            std::ifstream in(list);
            for (std::string line; std::getline(in, line);) {
                line = line.substr(0, line.find('%'));
                const std::size_t first = line.find_first_not_of(" \t\r");
                if (first == std::string::npos)
                    continue;
                line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
                files.push_back(normal_path((dir / line).string()));
                if (files.back() == document)
                    return files;
            }
            return {document};
        }
        if (dir == dir.parent_path())
            break;
    }
    return {document};
}

// The name of a document's copy: its file name, in the bytes any file system takes (an
// untitled document's URI may carry others).
std::string copy_name(const std::string& path) {
    std::string name = fs::path(path).filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            c = '_';
    return name.empty() ? "document.def" : name;
}

struct document {
    std::string uri, path, text;
    // The model of the files up to this one, made again after any change.
    std::unique_ptr<definition_model> model;
    std::size_t file = none;
};

class language_server {
  public:
    language_server(std::ostream& out, std::string program)
        : out_(out), program_(std::move(program)), scratch_("lsp"),
          messages_url_(messages_page(program_)) {
        std::error_code error;
        fs::create_directories(scratch_.path() + ".d", error);
    }
    ~language_server() {
        std::error_code error;
        fs::remove_all(scratch_.path() + ".d", error);
    }
    language_server(const language_server&) = delete;
    language_server& operator=(const language_server&) = delete;

    // Handles one message; false once the client said exit.
    bool handle(const frame& f);
    int exit_status() const { return shut_down_ ? 0 : 1; }

  private:
    // Sends one message of the protocol; bytes that are not UTF-8 go as U+FFFD.
    void send(json message) {
        message["jsonrpc"] = "2.0";
        write_message(out_, message.dump(-1, ' ', false, json::error_handler_t::replace));
    }
    // A notification, even of a method that answers requests, gets no answer.
    void answer(const json& request, json result) {
        if (!request.contains("id"))
            return;
        send({{"id", request["id"]}, {"result", std::move(result)}});
    }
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
    void check(document& d);
    const document* model_at(const json& params);
    json position(const source_file& file, long line, long byte) const;
    json range(const source_file& file, const text_span& span) const;
    json location_json(const definition_model& model, std::size_t file,
                       const text_span& span) const;
    json symbol_json(const source_file& file, const symbol& s) const;
    const document* open_at(const std::string& path) const;
    json diagnostics_for(const document& d, const std::string& output,
                         const std::map<std::string, std::string>& shown_paths);

    std::ostream& out_;
    std::string program_;
    scratch_file scratch_; // names the scratch folder that holds copies of unsaved texts
    std::map<std::string, document> documents_; // by URI
    std::string messages_url_;                  // empty: no page to link to
    bool initialized_ = false, shut_down_ = false, utf8_ = false;
    // What the client can show: Markdown in a hover, and notes as related information.
    text_format hover_format_ = text_format::markdown;
    bool related_information_ = false;
};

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

void language_server::opened(const json& params) {
    const json& item = params.at("textDocument");
    document d;
    d.uri = item.at("uri").get<std::string>();
    d.path = normal_path(path_of_uri(d.uri));
    d.text = item.at("text").get<std::string>();
    check(documents_[d.uri] = std::move(d));
}

void language_server::changed(const json& params) {
    const auto found = documents_.find(params.at("textDocument").at("uri").get<std::string>());
    if (found == documents_.end())
        return;
    // Whole texts only (sync kind 1): the last change is the document.
    const json& changes = params.at("contentChanges");
    if (!changes.empty())
        found->second.text = changes.back().at("text").get<std::string>();
    check(found->second);
    // Documents read after this one in the same model see the change too.
    for (auto& [uri, other] : documents_)
        if (&other != &found->second && other.model &&
            other.model->file_named(found->second.path) != none)
            check(other);
}

void language_server::closed(const json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    documents_.erase(uri);
    notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
}

// The model and the checker's diagnostics for the document and the files before it.
void language_server::check(document& d) {
    const std::vector<std::string> files = model_files(d.path);
    auto model = std::make_unique<definition_model>();
    std::vector<std::string> given{"check", "--format=gnu"}; // then the files it is to read
    std::map<std::string, std::string> shown_paths; // what it prints for each: the real path
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const document* const open = open_at(files[i]);
        const std::string& text = texts.emplace_back(
            open ? open->text : read_input(files[i], input_mode::text).value_or(""));
        std::string path = files[i];
        if (open) {
            // The editor's text, unsaved perhaps, in a copy of the same name.
            const fs::path copy =
                fs::path(scratch_.path() + ".d") / std::to_string(i) / copy_name(files[i]);
            std::error_code error;
            fs::create_directories(copy.parent_path(), error);
            // A copy that cannot be written is reported as a file the checker cannot read.
            write_bytes(copy.string(), text);
            path = copy.string();
        }
        given.push_back(path);
        shown_paths[path] = files[i];
    }
    // The model is made while the checker runs.
    tool_child checker(program_, given);
    for (std::size_t i = 0; i < files.size(); ++i)
        model->follow(files[i], std::move(texts[i]));
    d.file = files.size() - 1;
    d.model = std::move(model);
    const std::optional<std::string> output = checker.finish();
    notify("textDocument/publishDiagnostics",
           {{"uri", d.uri},
            {"diagnostics", output ? diagnostics_for(d, *output, shown_paths) : json::array()}});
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

json language_server::diagnostics_for(const document& d, const std::string& output,
                                      const std::map<std::string, std::string>& shown_paths) {
    const definition_model& model = *d.model;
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
                    folded_note(model, file, line, file == d.file ? last_line : 0, c->text);
            continue;
        }
        last_is_ours = file == d.file;
        if (!last_is_ours)
            continue;
        last_line = line;
        json diagnostic = {{"range", range(source, span)},
                           {"severity", c->level == "error" ? 1 : 2},
                           {"source", "reposit"},
                           {"message", c->text}};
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

// The document a request names, with its place turned into the model's line and byte.
const document* language_server::model_at(const json& params) {
    const auto found = documents_.find(params.at("textDocument").at("uri").get<std::string>());
    if (found == documents_.end() || !found->second.model)
        return nullptr;
    return &found->second;
}

json language_server::symbol_json(const source_file& file, const symbol& s) const {
    static constexpr std::array<int, 5> kinds{5, 11, 19, 23,
                                              8}; // Class, Interface, Object, Struct, Field
    json children = json::array();
    for (const symbol& c : s.children)
        children.push_back(symbol_json(file, c));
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
            if (found != documents_.end())
                check(found->second);
        } else if (method == "textDocument/didClose") {
            closed(params);
        } else if (method == "workspace/didChangeWatchedFiles") {
            // A model's list or one of its files changed on disk: every open document again.
            for (auto& [uri, d] : documents_)
                check(d);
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
    language_server server(out, program);
    for (frame f = read_message(in); f.what != frame::kind::end; f = read_message(in))
        if (!server.handle(f))
            return server.exit_status();
    return 1; // the input ended without exit
}

} // namespace reposit_tool
