// SPDX-License-Identifier: Apache-2.0
// Runs the checker in a child process and collects what it prints.
#include "child_check.h"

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
// Runs `check --format=gnu` on the given files in a process of its own, with standard output sent
// to a scratch file and standard error dropped. The constructor starts the child and returns
// without waiting; finish() waits, judges the exit code and only then reads the scratch file, and
// the destructor calls finish() for a caller that did not. `started_` ties the steps together: it
// is true only from a successful start to the first finish(). Windows and POSIX each have their
// own start and wait, under the same rules.
extern char** environ;
#endif

namespace reposit_tool {

#ifdef _WIN32

// GetModuleFileNameA returns 0 on failure and the buffer's size when the path is cut, so both
// lengths fall back to `argv0`.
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
        // Backslashes are held back until the next character gives them a meaning. Before a quote
        // they are doubled and one more escapes the quote, so one backslash and a quote become 1 *
        // 2 + 1 = 3 backslashes and the quote; before another character they stay as they are.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // Trailing backslashes end up before the closing quote: `dir\` must become `dir\\`, or the
    // closing quote would be taken as part of the argument.
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

} // namespace

check_child::check_child(const std::string& program, const std::vector<std::string>& files)
    : output_("lsp-check") {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out = CreateFileA(output_.path().c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return;
    // The child must not read the server's input, which carries the client's messages.
    HANDLE nothing =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string command = quoted_argument(program) + " check --format=gnu";
    for (const std::string& file : files)
        command += " " + quoted_argument(file);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = out;
    startup.hStdError = nothing;
    PROCESS_INFORMATION child{};
    // With no application name given, the program is the first quoted word of `command`. Handle
    // inheritance must be on for the child to use the standard handles set above.
    started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                              nullptr, nullptr, &startup, &child);
    CloseHandle(out);
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
    if (!started_)
        return;
    CloseHandle(child.hThread);
    process_ = child.hProcess;
}

std::optional<std::string> check_child::finish() {
    if (!started_)
        return std::nullopt;
    // Cleared before the wait, so that a second finish(), or the destructor after a first one,
    // does not touch the closed handle.
    started_ = false;
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    const bool answered = GetExitCodeProcess(process_, &code) && code <= 2;
    CloseHandle(process_);
    if (!answered)
        return std::nullopt;
    return read_input(output_.path(), input_mode::text);
}

#else

std::string own_program(const char* argv0) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(argv0) : self.string();
}

check_child::check_child(const std::string& program, const std::vector<std::string>& files)
    : output_("lsp-check") {
    std::vector<std::string> arguments{program, "check", "--format=gnu"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    std::vector<char*> argv;
    // These pointers lead into `arguments`, which must not grow from here on and must outlive the
    // spawn.
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    // The child must not read the server's input, which carries the client's messages.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output_.path().c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // posix_spawn returns an error number, 0 for success, and does not search PATH: `program` must
    // be a path.
    started_ = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    pid_ = child;
}

std::optional<std::string> check_child::finish() {
    if (!started_)
        return std::nullopt;
    started_ = false;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0)
        if (errno != EINTR)
            return std::nullopt;
    // 0 to 2 are the checker's answers; anything else (a signal, no memory) is no answer.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 2)
        return std::nullopt;
    return read_input(output_.path(), input_mode::text);
}

#endif

check_child::~check_child() {
    finish();
}

} // namespace reposit_tool
