// SPDX-License-Identifier: Apache-2.0
// The language server's scratch folder, and the removal of those that killed servers left.
#include "lsp_scratch.h"

#include "processes.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace reposit_tool {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view prefix = "reposit-lsp";

// The process id in a folder name of ours, "reposit-lsp-PID-RANDOM"; nothing for any other.
std::optional<unsigned long> maker_of(std::string_view name) {
    const std::optional<scratch_name> read = read_scratch_name(name, "");
    if (!read || read->head != prefix)
        return std::nullopt;
    return read->maker;
}

fs::path temporary_folder() {
    std::error_code error;
    fs::path folder = fs::temp_directory_path(error);
    return error ? fs::path(".") : folder;
}

} // namespace

scratch_folder::scratch_folder() {
    const fs::path folder = temporary_folder();
    // The folders of servers that ended without removing theirs; one whose folder goes all the
    // same makes it again with its next check.
    remove_left_behind(folder, maker_of, left_kind::folder);
    path_ = (folder / new_scratch_name(prefix)).string();
    // A folder that cannot be made shows as copies the checker cannot read.
    std::error_code error;
    fs::create_directories(path_, error);
}

scratch_folder::~scratch_folder() {
    std::error_code error;
    fs::remove_all(path_, error);
}

} // namespace reposit_tool
