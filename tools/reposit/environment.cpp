// SPDX-License-Identifier: Apache-2.0
// The process environment and scratch files the reposit tool needs around the library.
#include "environment.h"

#include "processes.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace reposit_tool {

// Hides the platform differences in environment variables and paths, and manages scratch files. A
// scratch_file only chooses a name in the scratch folder: nothing is on disk until somebody writes
// to its path, for example with write_bytes, and the destructor removes what is there. shown_as
// then replaces that path in messages.
void set_variable(const char* name, const char* value) {
#ifdef _WIN32
    // On Windows an empty value removes the variable.
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

std::string definition_path(const std::optional<std::string>& directory, const std::string& file) {
#ifdef _WIN32
    constexpr char separator = '\\';
#else
    constexpr char separator = '/';
#endif
    std::string path = directory.value_or("");
    // Both "/data/" and "/data" give "/data/a" for the file "a".
    if (!path.empty() && path.back() == separator)
        path.pop_back();
    return path.empty() ? file : path + separator + file;
}

namespace {

#ifdef _WIN32
constexpr const char* scratch_variable = "TMP";
#else
constexpr const char* scratch_variable = "TMPDIR";
#endif

std::filesystem::path scratch_folder() {
    std::error_code error;
    // With an error code the call reports a missing directory instead of throwing, and the
    // variable's value is used as it stands.
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (!error)
        return folder;
    const char* const named = std::getenv(scratch_variable);
    return named && *named ? std::filesystem::path(named) : std::filesystem::path(".");
}

// The names of this process's scratch files where a signal handler can reach them: fixed
// room, each name written whole before its slot is marked ready, so that a handler never reads
// half of one. A name too long for a slot, or one beyond the slots, is removed only the
// ordinary way, or by a later run once this process is gone.
constexpr std::size_t name_room = 1024;
enum slot_state : int { free_slot, writing, ready };
struct name_slot {
    std::atomic<int> state{free_slot};
    char name[name_room] = {};
};
constinit name_slot name_slots[64];

int take_slot(const std::string& name) noexcept {
    if (name.size() >= name_room)
        return -1;
    for (int i = 0; i < static_cast<int>(std::size(name_slots)); ++i) {
        int expected = free_slot;
        if (name_slots[i].state.compare_exchange_strong(expected, writing)) {
            std::memcpy(name_slots[i].name, name.c_str(), name.size() + 1);
            name_slots[i].state.store(ready);
            return i;
        }
    }
    return -1;
}

void give_back(int slot) noexcept {
    if (slot >= 0)
        name_slots[slot].state.store(free_slot);
}

// Removes every named scratch file; safe in a signal handler.
void remove_named() noexcept {
    for (const name_slot& slot : name_slots)
        if (slot.state.load() == ready)
#ifdef _WIN32
            DeleteFileA(slot.name);
#else
            unlink(slot.name);
#endif
}

#ifdef _WIN32

// Ctrl-C, Ctrl-Break, a closed console, a logoff or a shutdown: the named scratch files go,
// then the next handler, the system's, ends the process.
BOOL WINAPI on_console_event(DWORD) noexcept {
    remove_named();
    return FALSE;
}

void watch_ending_signals() {
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

#else

constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP};

// The named scratch files go, then the signal ends the process as it would have.
void on_ending_signal(int signal) noexcept {
    remove_named();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal); // blocked until the handler returns, then fatal
}

// Only signals left at their default: one the caller ignores (nohup) stays ignored.
void watch_ending_signals() {
    struct sigaction handler {};
    handler.sa_handler = on_ending_signal;
    sigemptyset(&handler.sa_mask);
    for (const int signal : ending_signals)
        sigaddset(&handler.sa_mask, signal);
    for (const int signal : ending_signals) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && !(before.sa_flags & SA_SIGINFO) &&
            before.sa_handler == SIG_DFL)
            sigaction(signal, &handler, nullptr);
    }
}

#endif

// The process that made a scratch file, by its name "reposit-PURPOSE-PID-RANDOM.txt";
// nothing for a name of another form.
std::optional<unsigned long> maker_of(std::string_view name) {
    constexpr std::string_view start = "reposit-";
    const std::optional<scratch_name> read = read_scratch_name(name, ".txt");
    if (!read || !read->head.starts_with(start))
        return std::nullopt;
    const std::string_view purpose = read->head.substr(start.size());
    if (purpose.empty() || purpose.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") != purpose.npos)
        return std::nullopt;
    return read->maker;
}

// Once per process, before its first scratch file: the signal handlers, and the sweep of what
// ended processes left. The sweep is a courtesy: running short of memory skips it.
void prepare_scratch() {
    static constinit std::atomic<bool> prepared{false};
    if (prepared.exchange(true))
        return;
    watch_ending_signals();
    try {
        // Scratch files of processes that no longer run: what a process ended by SIGKILL, or
        // by a crash, left.
        remove_left_behind(scratch_folder(), maker_of, left_kind::file);
    } catch (const std::exception&) {
    }
}

std::string fresh_name(const char* purpose) {
    return (scratch_folder() / (new_scratch_name("reposit-" + std::string(purpose)) + ".txt"))
        .string();
}

} // namespace

std::string scratch_folder_shown() {
    return "'" + scratch_folder().string() + "' (" + scratch_variable + ")";
}

scratch_file::scratch_file(const char* purpose, scratch_use use) {
    prepare_scratch();
    name_ = fresh_name(purpose);
    path_ = name_;
    slot_ = take_slot(name_);
#ifndef _WIN32
    if (use != scratch_use::open)
        return;
    // A file that cannot be made here stays a name: whoever opens it next fails and says so.
    descriptor_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor_ < 0)
        return;
#ifdef __linux__
    std::string by_descriptor = "/proc/self/fd/" + std::to_string(descriptor_);
    if (::access(by_descriptor.c_str(), R_OK | W_OK) == 0 && ::unlink(name_.c_str()) == 0) {
        give_back(slot_);
        slot_ = -1;
        path_ = std::move(by_descriptor);
        name_.clear();
    }
#endif
#else
    (void)use;
#endif
}

// Allocates nothing, since it also runs while an allocation failure unwinds.
scratch_file::~scratch_file() {
    give_back(slot_);
    if (!name_.empty())
        std::remove(name_.c_str());
#ifndef _WIN32
    if (descriptor_ >= 0)
        ::close(descriptor_);
#endif
}

std::string shown_as(std::string text, const std::string& copy, const std::string& shown) {
    // An empty search text would match at every position.
    if (copy.empty() || copy == shown)
        return text;
    // Continues behind the inserted name, so a name that contains the copy's path is not replaced
    // again.
    for (std::size_t at = 0; (at = text.find(copy, at)) != text.npos; at += shown.size())
        text.replace(at, copy.size(), shown);
    return text;
}

bool memory_at_hand(std::size_t bytes) {
#ifdef _WIN32
    void* const room = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (room)
        VirtualFree(room, 0, MEM_RELEASE);
    return room != nullptr;
#else
    void* const room =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room != MAP_FAILED)
        munmap(room, bytes);
    return room != MAP_FAILED;
#endif
}

bool write_bytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error still shows in the result.
    out.close();
    return static_cast<bool>(out);
}

} // namespace reposit_tool
