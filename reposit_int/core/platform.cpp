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

std::FILE* open_text_file(const char* path) noexcept {
    if (!path || !*path)
        return nullptr;
    std::FILE* const file = std::fopen(path, "r");
    // A directory opens for reading on some systems but holds no lines: refuse it.
    struct stat status {};
    if (file && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

} // namespace rp::platform
