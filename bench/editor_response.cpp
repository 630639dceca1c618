// SPDX-License-Identifier: Apache-2.0
// The language server's response to an edit: from a didChange of a file of N objects to the
// diagnostics it publishes, with `reposit check` of that file alone as its baseline.
#include "model.h"
#include "suite.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace rp_bench {

namespace {

constexpr long largest_file = 100000;

// A template of a root and one kind of child, and an instance of N − 1 such children; with
// `fault`, the last child's attribute keyword is misspelt.
std::string definition_text(long objects, bool fault) {
    std::string text = "Template Editing\n  Object Top\n    Object Part\n      Integer value\n"
                       "    EndObject\n  EndObject\nEndTemplate\nInstance Edited\n  Object Top\n";
    for (long i = 1; i < objects; ++i)
        text += i + 1 == objects && fault ? "    Object Part\n      Intger value\n    EndObject\n"
                                          : "    Object Part\n      Integer value\n    EndObject\n";
    return text + "  EndObject\nEndInstance\n";
}

std::string quoted_json(const std::string& text) {
    std::string q = "\"";
    for (const char c : text) {
        if (c == '\n')
            q += "\\n";
        else if (c == '"' || c == '\\')
            q += std::string("\\") + c;
        else
            q += c;
    }
    return q + "\"";
}

// reposit lsp in a child process, spoken to over two pipes.
class server_process {
  public:
    server_process() {
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        std::string program = RP_REPOSIT_PROGRAM, command = "lsp";
        char* argv[] = {program.data(), command.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(to_child[0]);
        close(from_child[1]);
        in_ = to_child[1];
        out_ = from_child[0];
    }
    ~server_process() {
        send(R"({"jsonrpc":"2.0","id":99,"method":"shutdown"})");
        send(R"({"jsonrpc":"2.0","method":"exit"})");
        close(in_);
        close(out_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    server_process(const server_process&) = delete;
    server_process& operator=(const server_process&) = delete;

    bool running() const { return pid_ > 0; }

    bool send(const std::string& body) {
        const std::string message =
            "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        for (std::size_t sent = 0; sent < message.size();) {
            const ssize_t n = write(in_, message.data() + sent, message.size() - sent);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // The body of the next message; empty when the server is gone.
    std::string receive() {
        std::size_t length = 0;
        for (std::string line; read_line(line) && !line.empty();)
            if (line.starts_with("Content-Length:"))
                length = std::stoul(line.substr(15));
        while (buffer_.size() < length && fill()) {
        }
        if (buffer_.size() < length)
            return {};
        std::string body = buffer_.substr(0, length);
        buffer_.erase(0, length);
        return body;
    }

    // The number of diagnostics in the next publication, skipping other messages; -1 when
    // the server is gone.
    long next_diagnostics() {
        for (std::string body = receive(); !body.empty(); body = receive()) {
            if (body.find("publishDiagnostics") == std::string::npos)
                continue;
            long count = 0;
            for (std::size_t at = body.find("\"severity\""); at != std::string::npos;
                 at = body.find("\"severity\"", at + 1))
                ++count;
            return count;
        }
        return -1;
    }

  private:
    bool fill() {
        char chunk[65536];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    bool read_line(std::string& line) {
        std::size_t end;
        while ((end = buffer_.find("\r\n")) == std::string::npos)
            if (!fill())
                return false;
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 2);
        return true;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
};

void change_to_diagnostics(benchmark::State& state) {
    const long n = state.range(0);
    const std::string path = work_path("editing.def");
    const std::string uri = quoted_json("file://" + path);
    const std::string texts[2] = {quoted_json(definition_text(n, false)),
                                  quoted_json(definition_text(n, true))};
    server_process server;
    if (!server.running() ||
        !server.send(
            R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})") ||
        server.receive().empty() ||
        !server.send(
            R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":)" +
            uri + R"(,"languageId":"reposit","version":1,"text":)" + texts[0] + "}}}") ||
        server.next_diagnostics() != 0) {
        state.SkipWithError("reposit lsp did not start");
        return;
    }
    long version = 1;
    for (auto _ : state) {
        const bool fault = ++version % 2 == 0;
        server.send(
            R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":)" +
            uri + R"(,"version":)" + std::to_string(version) + R"(},"contentChanges":[{"text":)" +
            texts[fault ? 1 : 0] + "}]}}");
        if (server.next_diagnostics() != (fault ? 1 : 0)) {
            state.SkipWithError("the diagnostics are not the file's");
            return;
        }
    }
    per_item(state, n);
}

// `reposit check --format=gnu FILE` of the faulty text: the checker the server runs.
void check_alone(benchmark::State& state) {
    const long n = state.range(0);
    write_text("checked.def", definition_text(n, true));
    const std::string path = work_path("checked.def");
    std::string program = RP_REPOSIT_PROGRAM, check = "check", format = "--format=gnu";
    std::string file = path;
    char* argv[] = {program.data(), check.data(), format.data(), file.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 1) {
            state.SkipWithError("reposit check did not report the fault");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    per_item(state, n);
}

} // namespace

void register_editor_response(long max_n) {
    const long n = max_n < largest_file ? max_n : largest_file;
    add_benchmark("lsp_change_to_diagnostics", n, change_to_diagnostics);
    add_benchmark("lsp_change_to_diagnostics_baseline", n, check_alone);
}

} // namespace rp_bench
