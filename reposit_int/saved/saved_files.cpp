// SPDX-License-Identifier: Apache-2.0
// A saved file written aside and moved into place once whole.
#include "saved/saved_files.h"

#include "core/names.h"

#include <charconv>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace rp::saved {

namespace {

long long process_id() noexcept {
#ifdef _WIN32
    return static_cast<long long>(GetCurrentProcessId());
#else
    return static_cast<long long>(getpid());
#endif
}

// The aside file's name: two processes saving to one path never share it.
heap::scratch_text aside_name(std::string_view path) noexcept {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, process_id()).ptr;
    return heap::scratch_text(
        {path, ".", std::string_view(digits, static_cast<std::size_t>(end - digits)), ".saving"});
}

// Makes the written bytes durable before the rename makes them the file of that name.
bool sync(std::FILE* stream) noexcept {
#ifdef _WIN32
    return _commit(_fileno(stream)) == 0;
#else
    return fsync(fileno(stream)) == 0;
#endif
}

// Replaces what `to` names with `from` in one step.
bool move_into_place(const char* from, const char* to) noexcept {
#ifdef _WIN32
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from, to) == 0;
#endif
}

} // namespace

aside_file::aside_file(const char* path) noexcept
    : path_(path), aside_path_(path && *path ? aside_name(path) : heap::scratch_text()) {
    if (!path || !*path)
        return;
    if (!aside_path_) {
        no_memory_ = true;
        return;
    }
    stream_ = std::fopen(aside_path_.c_str(), "wb");
}

aside_file::~aside_file() {
    if (stream_) {
        std::fclose(stream_);
        std::remove(aside_path_.c_str());
    }
}

bool aside_file::commit() noexcept {
    if (!stream_)
        return false;
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_) && sync(stream_);
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (written && closed && move_into_place(aside_path_.c_str(), path_))
        return true;
    std::remove(aside_path_.c_str());
    return false;
}

} // namespace rp::saved
