// SPDX-License-Identifier: Apache-2.0
// The process environment and scratch files the reposit tool needs around the library.
#include "environment.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace reposit_tool {

void set_variable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

std::string definition_path(const std::optional<std::string>& directory, const std::string& file) {
#ifdef _WIN32
    constexpr char separator = '\\';
#else
    constexpr char separator = '/';
#endif
    std::string path = directory.value_or("");
    if (!path.empty() && path.back() == separator)
        path.pop_back();
    return path.empty() ? file : path + separator + file;
}

scratch_file::scratch_file(const char* purpose) {
    std::random_device entropy;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::mt19937_64 random(entropy() ^ static_cast<unsigned long long>(stamp));
    std::error_code error;
    std::filesystem::path dir = std::filesystem::temp_directory_path(error);
    if (error)
        dir = ".";
    path_ = (dir / ("reposit-" + std::string(purpose) + "-" + std::to_string(random()) + ".txt"))
                .string();
}

scratch_file::~scratch_file() {
    std::error_code error;
    std::filesystem::remove(path_, error);
}

std::string read_text_file(const std::string& path) {
    std::ifstream in(path);
    // In blocks rather than a character at a time: definition files run to megabytes.
    std::ostringstream text;
    if (in && in.peek() != std::char_traits<char>::eof())
        text << in.rdbuf();
    return std::move(text).str();
}

bool copy_standard_input(const std::string& path) {
    std::ofstream out(path);
    // Inserting an empty stream fails the output stream, so empty input is not copied.
    if (out && std::cin.peek() != std::char_traits<char>::eof())
        out << std::cin.rdbuf();
    return static_cast<bool>(out.flush());
}

std::optional<std::string> read_input(const std::string& path) {
    if (path != "-") {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
            return std::nullopt;
        return bytes;
    }
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::string bytes;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
        bytes.append(buffer, n);
    if (std::ferror(stdin))
        return std::nullopt;
    return bytes;
}

bool write_bytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

} // namespace reposit_tool
