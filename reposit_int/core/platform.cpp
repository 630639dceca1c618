// SPDX-License-Identifier: Apache-2.0
// Everything that differs between Windows and POSIX: the path separator and file opening.
#include "core/platform.h"

#include <sys/stat.h>

#include <cerrno>

namespace rp::platform {

std::FILE* create_text_file(const char* path) noexcept {
    if (!path || !*path)
        return nullptr;
    return std::fopen(path, "w");
}

namespace {

// A file opened for reading in `mode`. A directory opens for reading on some systems but holds
// no lines: refuse it.
std::FILE* open_for_reading(const char* path, const char* mode) noexcept {
    if (!path || !*path)
        return nullptr;
    std::FILE* const file = std::fopen(path, mode);
    struct stat status {};
    if (file && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

} // namespace

std::FILE* open_text_file(const char* path) noexcept {
    return open_for_reading(path, "r");
}

std::FILE* open_binary_file(const char* path) noexcept {
    return open_for_reading(path, "rb");
}

} // namespace rp::platform
