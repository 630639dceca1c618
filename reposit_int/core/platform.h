// SPDX-License-Identifier: Apache-2.0
// Everything that differs between Windows and POSIX: the path separator and file opening.
#pragma once

#include <cstdio>
#include <memory>

namespace rp::platform {

#ifdef _WIN32
inline constexpr char path_separator = '\\';
#else
inline constexpr char path_separator = '/';
#endif

// Text-mode streams: line ends are the platform's own (CR LF on Windows). A null or empty
// path opens nothing; where the system fails to open a file, errno says why.
std::FILE* create_text_file(const char* path) noexcept;
std::FILE* open_text_file(const char* path) noexcept;
// The same for reading bytes as they are, whatever the platform's line ends.
std::FILE* open_binary_file(const char* path) noexcept;

// Closes a stream when it goes.
struct file_closer {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

} // namespace rp::platform
