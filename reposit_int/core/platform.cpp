// Everything that differs between Windows and POSIX: the path separator and file opening.
#include "core/platform.h"

#include <filesystem>

namespace rp::platform {

std::FILE* create_text_file(const char* path) noexcept {
    if (!path || !*path)
        return nullptr;
    return std::fopen(path, "w");
}

std::FILE* open_text_file(const char* path) noexcept {
    if (!path || !*path)
        return nullptr;
    // A directory opens for reading on some systems but holds no lines: refuse it.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return nullptr;
    return std::fopen(path, "r");
}

} // namespace rp::platform
