// Where a definition file is: the directory an environment variable names, and the list of
// paths already handled.
#include "reader/definition_path.h"

#include "core/heap.h"
#include "core/indexes.h"
#include "core/lists.h"
#include "core/names.h"
#include "core/platform.h"
#include "core/state.h"
#include "reader/environment.h"

namespace rp {

std::string definition_path(const char* directory_variable, const char* definition_file) {
    const std::string_view file = as_name(definition_file);
    const std::string value =
        directory_variable ? environment_value(directory_variable) : std::string();
    std::string_view directory = value;
    if (!directory.empty() && directory.back() == platform::path_separator)
        directory.remove_suffix(1);
    if (directory.empty())
        return std::string(file);
    std::string path;
    path.reserve(directory.size() + 1 + file.size());
    path.append(directory).append(1, platform::path_separator).append(file);
    return path;
}

namespace {

bool listed(std::string_view path) noexcept {
    if (const std::optional<bool> indexed = index::path_handled(path))
        return *indexed;
    for (const rp_read_file* entry = state.read_files; entry; entry = entry->next)
        if (same_name(entry->path, path))
            return true;
    return false;
}

} // namespace

bool already_handled(std::string_view path) noexcept {
    if (listed(path))
        return true;
    auto* entry = heap::obtain_record<rp_read_file>();
    entry->path = heap::copy_name(path);
    append_after(state.read_files, index::last_path(), entry);
    index::note_path(entry);
    return false;
}

} // namespace rp
