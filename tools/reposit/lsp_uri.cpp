// SPDX-License-Identifier: Apache-2.0
// file:// URIs, paths and the client's columns.
#include "lsp_uri.h"

#include "text_escapes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace reposit_tool {

// Converts between the URIs and character columns a client sends and the paths and byte offsets
// the tool works with. The two URI functions undo each other for paths with forward slashes, as
// bytes escaped one way are decoded the other. The column functions share one rule: a UTF-8 lead
// byte of 0xF0 or more counts as two UTF-16 units, other characters as one.
std::string path_of_uri(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.starts_with(scheme))
        uri.remove_prefix(scheme.size());
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        const bool escape = uri[i] == '%' && i + 2 < uri.size() &&
                            hex_digit_value(uri[i + 1]) >= 0 && hex_digit_value(uri[i + 2]) >= 0;
        if (escape) {
            path.push_back(
                static_cast<char>(hex_digit_value(uri[i + 1]) * 16 + hex_digit_value(uri[i + 2])));
            i += 2;
        } else {
            path.push_back(uri[i]);
        }
    }
    // file:///C:/models/pump.def names C:/models/pump.def.
    if (path.size() > 2 && path[0] == '/' && path[2] == ':')
        path.erase(0, 1);
    return path;
}

std::string uri_of_path(const std::string& path) {
    constexpr std::string_view plain = "-._~/:";
    // A path without a leading slash, such as C:/a, still gets the third one, which path_of_uri
    // takes off again.
    std::string uri = path.starts_with('/') ? "file://" : "file:///";
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\')
            uri.push_back('/');
        else if (std::isalnum(u) || plain.find(c) != std::string_view::npos) {
            uri.push_back(c);
        } else {
            constexpr std::string_view digits = "0123456789ABCDEF";
            uri.append({'%', digits[u >> 4], digits[u & 15]});
        }
    }
    return uri;
}

// Columns as the client counts them: bytes with UTF-8, else UTF-16 code units.
long to_client_column(std::string_view line, long byte, bool utf8) {
    if (utf8)
        return byte;
    long units = 0;
    for (long i = 0; i < byte && static_cast<std::size_t>(i) < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[static_cast<std::size_t>(i)]);
        // Continuation bytes (10xxxxxx) count nothing, so a two-byte letter moves the column by
        // one.
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    // A column past the line's end keeps its distance from the end.
    return units + std::max(0L, byte - static_cast<long>(line.size()));
}

long from_client_column(std::string_view line, long units, bool utf8) {
    if (utf8)
        return units;
    long byte = 0;
    // Steps over whole characters: a unit that falls inside a surrogate pair lands after its four
    // bytes.
    for (long counted = 0; counted < units && static_cast<std::size_t>(byte) < line.size();) {
        const auto c = static_cast<unsigned char>(line[static_cast<std::size_t>(byte)]);
        const long length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        counted += c >= 0xF0 ? 2 : 1;
        byte += length;
    }
    // A sequence cut short by the line's end may step past it, hence the limit.
    return std::min(byte, static_cast<long>(line.size()));
}

std::string normal_path(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? path : absolute.string();
}

} // namespace reposit_tool
