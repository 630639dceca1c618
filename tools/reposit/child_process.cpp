// SPDX-License-Identifier: Apache-2.0
// Runs the tool again in a child process and collects what it prints.
#include "child_process.h"

#include "environment.h"
#include "input_once.h"

#include <cerrno>
#include <filesystem>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace reposit_tool {

#ifdef _WIN32

std::string own_program(const char* argv0) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string(argv0);
}

namespace {

// One argument of a command line as the C runtime splits it again.
std::string quoted_argument(const std::string& argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

// A file the child inherits as one of its standard streams.
HANDLE inherited(const char* path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

struct handle_closer {
    void operator()(HANDLE h) const {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};
using handle_owner = std::unique_ptr<void, handle_closer>;

} // namespace

tool_child::tool_child(const std::string& program, const std::vector<std::string>& arguments,
                       bool keep_errors, const std::string& input)
    : output_("child-output", scratch_use::open),
      errors_(keep_errors ? std::make_unique<scratch_file>("child-errors", scratch_use::open)
                          : nullptr) {
    const handle_owner out(inherited(output_.path().c_str(), GENERIC_WRITE, CREATE_ALWAYS));
    // The child must not read the caller's input (the language server's carries the client's
    // messages).
    const handle_owner nothing(inherited("NUL", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING));
    const handle_owner given(input.empty() ? INVALID_HANDLE_VALUE
                                           : inherited(input.c_str(), GENERIC_READ, OPEN_EXISTING));
    if (!input.empty() && given.get() == INVALID_HANDLE_VALUE)
        return;
    const handle_owner error_file(
        errors_ ? inherited(errors_->path().c_str(), GENERIC_WRITE, CREATE_ALWAYS)
                : INVALID_HANDLE_VALUE);
    if (out.get() == INVALID_HANDLE_VALUE || (errors_ && error_file.get() == INVALID_HANDLE_VALUE))
        return;
    std::string command = quoted_argument(program);
    for (const std::string& argument : arguments)
        command += " " + quoted_argument(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.empty() ? nothing.get() : given.get();
    startup.hStdOutput = out.get();
    startup.hStdError = errors_ ? error_file.get() : nothing.get();
    PROCESS_INFORMATION child{};
    started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                              nullptr, nullptr, &startup, &child);
    if (!started_)
        return;
    CloseHandle(child.hThread);
    process_ = child.hProcess;
}

std::optional<int> tool_child::wait() {
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    const bool exited = GetExitCodeProcess(process_, &code);
    CloseHandle(process_);
    return exited ? std::optional<int>(static_cast<int>(code)) : std::nullopt;
}

#else

std::string own_program(const char* argv0) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(argv0) : self.string();
}

tool_child::tool_child(const std::string& program, const std::vector<std::string>& arguments,
                       bool keep_errors, const std::string& input)
    : output_("child-output", scratch_use::open),
      errors_(keep_errors ? std::make_unique<scratch_file>("child-errors", scratch_use::open)
                          : nullptr) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    // The child must not read the caller's input (the language server's carries the client's
    // messages).
    // The file actions run in the child before it starts the program, while it still holds
    // the descriptors a scratch file's path may name.
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(),
                                     O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output_.path().c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errors_ ? errors_->path().c_str() : "/dev/null",
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    started_ = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    pid_ = child;
}

std::optional<int> tool_child::wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0)
        if (errno != EINTR)
            return std::nullopt;
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

#endif

std::optional<std::string> tool_child::finish() {
    if (!started_)
        return std::nullopt;
    started_ = false;
    // 0 to 2 are the tool's answers; anything else (a signal, no memory) is no answer.
    const std::optional<int> code = wait();
    if (!code || *code < 0 || *code > 2)
        return std::nullopt;
    code_ = *code;
    return read_input(output_.path(), input_mode::text);
}

tool_child::~tool_child() {
    finish();
}

std::optional<std::string> tool_child::errors() const {
    return errors_ ? read_input(errors_->path(), input_mode::text) : std::nullopt;
}

} // namespace reposit_tool
