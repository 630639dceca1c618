// SPDX-License-Identifier: Apache-2.0
// Runs the tool again in a child process and collects what it prints.
#include "child_process.h"

#include "environment.h"
#include "input_once.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// Starts the tool again with its standard streams on files or the null device, and reports its
// output, its exit code or the reason there is none. The constructor only starts the child;
// finish() calls wait(), accepts exit codes 0 to 2 and then reads the output file, and the
// destructor calls finish() so that no child is left unwaited. stop() may come from another thread
// while finish() blocks, so wait() blocks without the `reaping_` lock and takes it only to give up
// the process handle or id. A failed step leaves its reason in `failure_`.
extern char** environ;
#endif

namespace reposit_tool {

#ifdef _WIN32

std::string own_program(const char* argv0) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means that the path was cut, and 0 that the call failed; `argv0` stands
    // in for both.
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
        // A run of backslashes is doubled only before a quote, with one more to escape the quote:
        // two backslashes and a quote give 2 * 2 + 1 = 5 backslashes and the quote. Before other
        // characters the run is copied unchanged.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // The closing quote follows, so a trailing run is doubled to keep it from escaping that quote.
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

// A file the child inherits as one of its standard streams.
HANDLE inherited(const char* path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// CreateFileA reports failure with INVALID_HANDLE_VALUE, which is not null, so unique_ptr would
// pass it to the deleter; it must not reach CloseHandle.
struct handle_closer {
    void operator()(HANDLE h) const {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};
using handle_owner = std::unique_ptr<void, handle_closer>;

} // namespace

// The early returns below leave `started_` false, and finish() then supplies a general reason if
// `failure_` is still empty. The handle owners close this process's copies on every way out; a
// started child keeps its own.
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
    if (!started_) {
        // The error code is read before the handle owners run, since their CloseHandle calls could
        // replace it.
        failure_ = "the checker could not be started (Windows error " +
                   std::to_string(GetLastError()) + ")";
        return;
    }
    CloseHandle(child.hThread);
    process_ = child.hProcess;
}

std::optional<int> tool_child::wait() {
    // Waits without the lock, so that stop() can take it and end the child that this call is
    // waiting for.
    WaitForSingleObject(process_, INFINITE);
    const std::lock_guard<std::mutex> hold(reaping_);
    DWORD code = 0;
    const bool exited = GetExitCodeProcess(process_, &code);
    // The handle is closed and `reaped_` set under one lock, so stop() sees either a handle still
    // open or the flag that tells it to leave the handle alone.
    CloseHandle(process_);
    reaped_ = true;
    if (!exited)
        failure_ = "the checker's exit code cannot be read";
    return exited ? std::optional<int>(static_cast<int>(code)) : std::nullopt;
}

void tool_child::stop() {
    const std::lock_guard<std::mutex> hold(reaping_);
    // Exit code 3 lies outside the accepted 0 to 2, so finish() reports a stopped child as having
    // no answer.
    if (started_ && !reaped_)
        TerminateProcess(process_, 3);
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
    // `argv` points into these strings, so all words must be in place before the pointers are
    // taken, and must last until posix_spawn returns.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        failure_ = "the checker could not be started (no memory)";
        return;
    }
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
    // The child starts with no signal blocked and SIGPIPE at its default, whatever the caller
    // blocks or ignores for itself (the language server does both).
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        failure_ = "the checker could not be started (no memory)";
        return;
    }
    sigset_t none_blocked, defaults;
    sigemptyset(&none_blocked);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none_blocked);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and the default set take effect only with these flags; without them the child would
    // inherit the caller's blocked signals, and an ignored SIGPIPE would stay ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    // The error comes back as the return value, not through errno, so the two destroy calls cannot
    // disturb it.
    const int error =
        posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    started_ = error == 0;
    if (!started_)
        failure_ = "the checker could not be started (" + std::string(std::strerror(error)) + ")";
    pid_ = child;
}

std::optional<int> tool_child::wait() {
    // Waited for without reaping first, so that stop() never signals a reused process id.
    siginfo_t info{};
    // WNOWAIT leaves the ended child as a zombie, which keeps its process id taken. The lock is
    // not held here, so stop() can still send its signal during a long wait.
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0)
        if (errno != EINTR)
            break;
    const std::lock_guard<std::mutex> hold(reaping_);
    int status = 0;
    pid_t reaped = 0;
    // The child has normally ended by now, so this returns at once and holds the lock only
    // briefly.
    while ((reaped = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    if (reaped < 0) {
        failure_ = "the checker cannot be waited for";
        return std::nullopt;
    }
    // After stop() this reads "signal 9" on Linux, and the missing exit code makes finish() return
    // nothing.
    if (WIFSIGNALED(status))
        failure_ = "the checker ended by signal " + std::to_string(WTERMSIG(status));
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

void tool_child::stop() {
    const std::lock_guard<std::mutex> hold(reaping_);
    if (started_ && !reaped_)
        kill(pid_, SIGKILL);
}

#endif

std::optional<std::string> tool_child::finish() {
    // A second call gets nothing and must not wait again, as the process is already reaped. A
    // reason recorded earlier is kept.
    if (!started_ || finished_) {
        if (failure_.empty())
            failure_ = started_ ? "the checker was waited for already"
                                : "the checker could not be started";
        return std::nullopt;
    }
    finished_ = true;
    // 0 to 2 are the tool's answers; anything else (a signal, no memory) is no answer.
    const std::optional<int> code = wait();
    if (!code)
        return std::nullopt;
    // A Windows exit code is an unsigned 32-bit value, and one such as 0xC0000005 turns negative
    // as an int, hence the lower bound.
    if (*code < 0 || *code > 2) {
        failure_ = "the checker ended with exit status " + std::to_string(*code);
        return std::nullopt;
    }
    // Set before the output is read, so exit_code() holds even when the read fails; without an
    // accepted code it stays -1.
    code_ = *code;
    std::optional<std::string> output = read_input(output_.path(), input_mode::text);
    if (!output)
        failure_ = "the checker's report cannot be read";
    return output;
}

// Blocks until the child ends if finish() was not called; a caller that cannot wait calls stop()
// first.
tool_child::~tool_child() {
    finish();
}

std::optional<std::string> tool_child::errors() const {
    return errors_ ? read_input(errors_->path(), input_mode::text) : std::nullopt;
}

} // namespace reposit_tool
