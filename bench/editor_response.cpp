// SPDX-License-Identifier: Apache-2.0
// The language server's response to an edit: from a didChange of a file of N objects to the
// diagnostics it publishes, with `reposit check` of that file alone as its baseline.
#include "model.h"
#include "suite.h"
#include "tool_process.h"

#include <unistd.h>

#include <sys/wait.h>

#include <csignal>
#include <string>
#include <vector>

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
        // A server gone would end the benchmark by SIGPIPE at the next write, without a word;
        // ignored, the write fails and the run ends saying so.
        std::signal(SIGPIPE, SIG_IGN);
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0)
            fail("no pipe for reposit lsp");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        pid_ = start_tool({"lsp"}, actions);
        posix_spawn_file_actions_destroy(&actions);
        close(to_child[0]);
        close(from_child[1]);
        in_ = to_child[1];
        out_ = from_child[0];
    }
    // Without stop(), the server sees its input end and exits.
    ~server_process() {
        if (in_ >= 0)
            close(in_);
        close(out_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    server_process(const server_process&) = delete;
    server_process& operator=(const server_process&) = delete;

    // Shuts the server down as a client does; ends the run unless it answers and exits with 0.
    void stop() {
        if (!send(R"({"jsonrpc":"2.0","id":99,"method":"shutdown"})"))
            fail("reposit lsp is gone before its shutdown");
        for (std::string body = receive(); body.find(R"("id":99)") == std::string::npos;
             body = receive())
            if (body.empty())
                fail("reposit lsp did not answer its shutdown");
        if (!send(R"({"jsonrpc":"2.0","method":"exit"})"))
            fail("reposit lsp is gone before its exit");
        close(in_);
        in_ = -1;
        const int code = wait_for(pid_);
        pid_ = -1;
        if (code != 0)
            fail("reposit lsp ended with " + ending(code));
    }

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
    if (!server.send(
            R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})") ||
        server.receive().empty() ||
        !server.send(
            R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":)" +
            uri + R"(,"languageId":"reposit","version":1,"text":)" + texts[0] + "}}}") ||
        server.next_diagnostics() != 0)
        fail("reposit lsp did not open the file");
    long version = 1;
    for (auto _ : state) {
        const bool fault = ++version % 2 == 0;
        const bool sent = server.send(
            R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":)" +
            uri + R"(,"version":)" + std::to_string(version) + R"(},"contentChanges":[{"text":)" +
            texts[fault ? 1 : 0] + "}]}}");
        if (!sent || server.next_diagnostics() != (fault ? 1 : 0))
            fail("reposit lsp: the diagnostics are not the file's");
    }
    server.stop();
    per_item(state, n);
}

// `reposit check --format=gnu FILE` of the faulty text: the checker the server runs.
void check_alone(benchmark::State& state) {
    const long n = state.range(0);
    write_text("checked.def", definition_text(n, true));
    const std::vector<std::string> arguments{"check", "--format=gnu", work_path("checked.def")};
    for (auto _ : state)
        run_tool(arguments, 1); // 1: the fault reported
    per_item(state, n);
}

} // namespace

void register_editor_response(long max_n) {
    const long n = max_n < largest_file ? max_n : largest_file;
    add_side_by_side({{"lsp_change_to_diagnostics", change_to_diagnostics},
                      {"lsp_change_to_diagnostics_baseline", check_alone}},
                     n);
}

} // namespace rp_bench
