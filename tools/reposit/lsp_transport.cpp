// SPDX-License-Identifier: Apache-2.0
// The language server's Content-Length framing.
#include "lsp_transport.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace reposit_tool {

namespace {

// A body larger than this is taken as a broken header rather than allocated.
constexpr std::size_t largest_body = std::size_t{1} << 30;

// Only the line's letters are folded, so `field` must be given in lower case: a capital in it
// would never match.
bool starts_with_field(std::string_view line, std::string_view field) {
    if (line.size() < field.size())
        return false;
    for (std::size_t i = 0; i < field.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != field[i])
            return false;
    return true;
}

} // namespace

// Collects headers up to an empty line, then reads exactly as many bytes as the last
// Content-Length gave. Input that ends inside a header or a body gives nullopt, never a partial
// message.
std::optional<std::string> read_message(std::istream& in) {
    std::optional<std::size_t> length;
    for (std::string line; std::getline(in, line);) {
        // getline removes only the line feed. With the carriage return left on, the empty line
        // that ends the headers would not look empty.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty()) {
            if (!length)
                continue; // stray empty lines between messages
            std::string body(*length, '\0');
            if (!in.read(body.data(), static_cast<std::streamsize>(body.size())))
                return std::nullopt;
            return body;
        }
        constexpr std::string_view field = "content-length:";
        if (!starts_with_field(line, field))
            continue; // Content-Type and any other header
        std::string_view value = std::string_view(line).substr(field.size());
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        std::size_t n = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The number must fill the whole value: "12x", "-1" and an empty value are all refused.
        if (error != std::errc() || end != value.data() + value.size() || n > largest_body) {
            // On a failed stream the next call returns nullopt at once instead of taking body
            // bytes for headers.
            in.setstate(std::ios::failbit);
            return std::nullopt;
        }
        length = n;
    }
    return std::nullopt;
}

bool write_message(std::ostream& out, const std::string& body) {
    out << "Content-Length: " << body.size() << "\r\n\r\n" << body;
    out.flush();
    return static_cast<bool>(out);
}

} // namespace reposit_tool
