// SPDX-License-Identifier: Apache-2.0
// The reposit program, or this program in one of its child modes, run as a child of the
// benchmarks, spawned without a shell between.
#include "tool_process.h"

#include "model.h"

#include <fcntl.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

// Starting a child and waiting for it are separate steps that meet in the pid. A caller with its
// own file actions uses start_program or start_tool and then owes the pid a wait_for, which also
// reaps the child. run_program does both steps and compares the exit code, and the two tool
// variants only fill in the path. Children get this process's environment through environ.
extern char** environ;

namespace rp_bench {

namespace {

// The command line as a message shows it.
std::string shown(const std::string& program, const std::vector<std::string>& arguments) {
    std::string line = program;
    for (const std::string& argument : arguments)
        line.append(" ").append(argument);
    return line;
}

// The child's signals as by default: a parent that ignores SIGPIPE would pass that on.
struct default_signals {
    posix_spawnattr_t attributes;
    default_signals() {
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        // Without this flag posix_spawn ignores the set given above, and an ignored SIGPIPE stays
        // ignored in the child.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    ~default_signals() { posix_spawnattr_destroy(&attributes); }
    default_signals(const default_signals&) = delete;
    default_signals& operator=(const default_signals&) = delete;
};

} // namespace

pid_t start_program(const std::string& program, const std::vector<std::string>& arguments,
                    const posix_spawn_file_actions_t& actions) {
    // argv borrows the characters of program and arguments, so both must outlive the spawn call.
    // Program "p" with the argument "a b" gives "p", "a b", null.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const default_signals signals;
    pid_t pid = -1;
    // posix_spawn returns its error number rather than setting errno, so strerror takes the
    // result.
    const int error =
        posix_spawn(&pid, program.c_str(), &actions, &signals.attributes, argv.data(), environ);
    if (error != 0)
        fail("cannot start " + shown(program, arguments) + ": " + std::strerror(error));
    return pid;
}

pid_t start_tool(const std::vector<std::string>& arguments,
                 const posix_spawn_file_actions_t& actions) {
    return start_program(RP_REPOSIT_PROGRAM, arguments, actions);
}

const std::string& this_program() {
    static const std::string path = [] {
        std::error_code error;
        const auto found = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            fail("cannot find this program's file: " + error.message());
        return found.string();
    }();
    return path;
}

int wait_for(pid_t pid) {
    int status = 0;
    // A handled signal can interrupt the wait with EINTR while the child is still unreaped, so the
    // wait is repeated.
    while (waitpid(pid, &status, 0) != pid)
        if (errno != EINTR)
            fail(std::string("cannot wait for a child: ") + std::strerror(errno));
    // Exit codes lie in 0 to 255, so -1 cannot be mistaken for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ending(int code) {
    return code < 0 ? "a signal" : "exit code " + std::to_string(code);
}

void run_program(const std::string& program, const std::vector<std::string>& arguments,
                 int expected) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Actions run in the order added: descriptor 1 is already /dev/null when 2 becomes its copy.
    // Standard input stays inherited.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int code = wait_for(start_program(program, arguments, actions));
    posix_spawn_file_actions_destroy(&actions);
    if (code != expected)
        fail(shown(program, arguments) + ": " + ending(code) + ", not " + std::to_string(expected));
}

void run_tool(const std::vector<std::string>& arguments, int expected) {
    run_program(RP_REPOSIT_PROGRAM, arguments, expected);
}

} // namespace rp_bench
