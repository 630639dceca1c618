// SPDX-License-Identifier: Apache-2.0
// Other processes as the tool's scratch names see them: who this process is, whether one of a
// given id still runs, and the names that carry a process id and a random part.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace reposit_tool {

// This process's id, as scratch names carry it.
unsigned long own_process();

// Whether a process of that id runs. One this user may not look at counts as running: what it
// left is not this user's to remove.
bool process_runs(unsigned long id);

// A fresh scratch name "HEAD-PID-RANDOM" of this process: RANDOM is a number unlikely to come
// twice, so that the name stands apart from every other.
std::string new_scratch_name(std::string_view head);

// A scratch name "HEAD-PID-RANDOM" followed by a fixed tail, read from its end: HEAD is left
// for the caller to judge.
struct scratch_name {
    std::string_view head;
    unsigned long maker;
};
std::optional<scratch_name> read_scratch_name(std::string_view name, std::string_view tail);

// Removes from a folder what ended processes left: each entry of the kind asked whose name
// `maker` reads a process id from, of a process other than this one that no longer runs, an
// hour old or more (a younger one may be of a process this one cannot see, beside another set
// of process ids: a container sharing the folder). What cannot be removed stays.
enum class left_kind { file, folder };
void remove_left_behind(const std::filesystem::path& folder,
                        std::optional<unsigned long> (*maker)(std::string_view), left_kind kind);

} // namespace reposit_tool
