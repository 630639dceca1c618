// SPDX-License-Identifier: Apache-2.0
// The language server's scratch folder, and the removal of those that killed servers left.
#include "lsp_scratch.h"

#include "processes.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace reposit_tool {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view prefix = "reposit-lsp-";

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
        if (id == 0 || id == own_process() || !entries->is_directory(kind) ||
            entries->is_symlink(kind) || entries->last_write_time(kind) >= old || kind ||
            process_runs(id))
            continue;
        std::error_code removed;
        fs::remove_all(entries->path(), removed);
    }
}

} // namespace

scratch_folder::scratch_folder() {
    const fs::path folder = temporary_folder();
    remove_stale(folder);
    path_ = (folder / (std::string(prefix) + std::to_string(own_process()) + "-" + random_suffix()))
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
