// SPDX-License-Identifier: Apache-2.0
// The language server's scratch folder, and the removal of those that killed servers left.
#include "lsp_scratch.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace reposit_tool {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view prefix = "reposit-lsp-";

unsigned long own_id() {
#ifdef _WIN32
    return static_cast<unsigned long>(GetCurrentProcessId());
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// Whether a process of that id runs. One of another user's counts as running: its folder is
// not this user's to remove.
bool running(unsigned long id) {
#ifdef _WIN32
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return alive;
#else
    return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
#endif
}

// The process id in a folder name of ours, "reposit-lsp-PID-RANDOM"; 0 for any other name.
unsigned long id_in(std::string_view name) {
    if (!name.starts_with(prefix))
        return 0;
    name.remove_prefix(prefix.size());
    unsigned long id = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (error != std::errc() || end == name.data() + name.size() || *end != '-')
        return 0;
    return id;
}

fs::path temporary_folder() {
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    return error ? fs::path(".") : folder;
}

// Removes the scratch folders of servers that ended without removing theirs, once they are
// an hour old: a younger one may be of a server this one cannot see, with process ids of
// its own (a container sharing the folder). A server whose folder goes all the same makes
// it again with its next check.
void remove_stale(const fs::path& folder) {
    std::error_code error;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const unsigned long id = id_in(entries->path().filename().string());
        std::error_code kind;
        if (id == 0 || id == own_id() || !entries->is_directory(kind) ||
            entries->is_symlink(kind) || entries->last_write_time(kind) >= old || kind ||
            running(id))
            continue;
        std::error_code removed;
        fs::remove_all(entries->path(), removed);
    }
}

} // namespace

scratch_folder::scratch_folder() {
    const fs::path folder = temporary_folder();
    remove_stale(folder);
    std::random_device entropy;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::mt19937_64 random(entropy() ^ static_cast<unsigned long long>(stamp));
    path_ =
        (folder / (std::string(prefix) + std::to_string(own_id()) + "-" + std::to_string(random())))
            .string();
    // A folder that cannot be made shows as copies the checker cannot read.
    std::error_code error;
    fs::create_directories(path_, error);
}

scratch_folder::~scratch_folder() {
    std::error_code error;
    fs::remove_all(path_, error);
}

} // namespace reposit_tool
