// SPDX-License-Identifier: Apache-2.0
// Own process id, a liveness check of another process, random name suffixes, and the sweep of
// the scratch names of processes that ended.
#include "processes.h"

#include <charconv>
#include <chrono>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace reposit_tool {

#ifdef _WIN32

// Builds names that carry the process id of their maker, reads them back, and uses that id to
// decide what may be deleted. The sweep passes each entry's name to the caller's function, then
// asks process_runs about the id it returns, and removes the entry only when kind and age fit as
// well. The two platform branches supply the same pair of process functions.
unsigned long own_process() {
    return static_cast<unsigned long>(GetCurrentProcessId());
}

bool process_runs(unsigned long id) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER; // that alone says: no such process
    // An ended process can still be opened while someone holds a handle to it; its handle is then
    // signaled, so only a timeout of the zero wait means it runs.
    const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return runs;
}

#else

unsigned long own_process() {
    return static_cast<unsigned long>(getpid());
}

bool process_runs(unsigned long id) {
    // Signal 0 delivers nothing and only checks the target; EPERM means that it exists but belongs
    // to someone else.
    return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

#endif

std::string new_scratch_name(std::string_view head) {
    std::random_device entropy;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The clock is mixed in so that the seed still varies where random_device yields a fixed
    // sequence.
    std::mt19937_64 random(entropy() ^ static_cast<unsigned long long>(stamp));
    return std::string(head) + "-" + std::to_string(own_process()) + "-" + std::to_string(random());
}

std::optional<scratch_name> read_scratch_name(std::string_view name, std::string_view tail) {
    if (!name.ends_with(tail))
        return std::nullopt;
    // With the tail ".tmp", "a-b-4711-99.tmp" loses the tail, then 99, then 4711, which leaves the
    // head "a-b"; the head may hold dashes itself. The head is a view into the caller's text and
    // must not outlive it.
    name.remove_suffix(tail.size());
    // The digits after the last dash, taken off the name; the random part may pass the range
    // of an unsigned long (32 bits on Windows), so only the process id is read as a number.
    const auto last_digits = [&name]() -> std::optional<std::string_view> {
        const std::size_t dash = name.rfind('-');
        if (dash == name.npos)
            return std::nullopt;
        const std::string_view digits = name.substr(dash + 1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != digits.npos)
            return std::nullopt;
        name = name.substr(0, dash);
        return digits;
    };
    if (!last_digits())
        return std::nullopt;
    const std::optional<std::string_view> digits = last_digits();
    unsigned long maker = 0;
    if (!digits ||
        std::from_chars(digits->data(), digits->data() + digits->size(), maker).ec != std::errc())
        return std::nullopt;
    return scratch_name{name, maker};
}

void remove_left_behind(const std::filesystem::path& folder,
                        std::optional<unsigned long> (*maker)(std::string_view), left_kind kind) {
    namespace fs = std::filesystem;
    std::error_code error;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const unsigned long self = own_process();
    for (fs::directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error);
         !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const std::optional<unsigned long> id = maker(entry->path().filename().string());
        if (!id || *id == self || process_runs(*id))
            continue;
        std::error_code unreadable;
        // is_directory follows links, so a link to a folder has to be ruled out separately.
        const bool of_kind = kind == left_kind::file ? entry->is_regular_file(unreadable)
                                                     : entry->is_directory(unreadable) &&
                                                           !entry->is_symlink(unreadable);
        // A failed last_write_time returns the earliest time, which would pass as old; the error
        // is therefore tested after it.
        if (!of_kind || entry->last_write_time(unreadable) >= old || unreadable)
            continue;
        if (kind == left_kind::file)
            fs::remove(entry->path(), unreadable);
        else
            fs::remove_all(entry->path(), unreadable);
    }
}

} // namespace reposit_tool
