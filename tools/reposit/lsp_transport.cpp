// SPDX-License-Identifier: Apache-2.0
// The language server's Content-Length framing.
#include "lsp_transport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <new>
#include <optional>
#include <string_view>

namespace reposit_tool {

namespace {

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

// One header line without its line end, cut to longest_header_line (the rest is passed
// over); none at the end of the stream.
std::optional<std::string> header_line(std::istream& in) {
    std::streambuf& bytes = *in.rdbuf();
    std::string line;
    for (;;) {
        const int c = bytes.sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return std::nullopt;
        }
        if (c == '\n')
            break;
        if (line.size() <= longest_header_line)
            line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The announced length of a Content-Length line; none for another header or a value that
// is no length.
std::optional<std::size_t> announced_length(std::string_view line) {
    constexpr std::string_view field = "content-length:";
    if (line.size() > longest_header_line || !starts_with_field(line, field))
        return std::nullopt;
    std::string_view value = line.substr(field.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    std::size_t n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error == std::errc::result_out_of_range)
        return largest_body + 1;
    if (error != std::errc() || end != value.data() + value.size())
        return std::nullopt;
    return n;
}

// Reads `length` bytes as they come, keeping them only when `keep`; false when the stream
// ended first. A body that memory cannot hold is read past as well: `keep` is then emptied
// and set to none.
bool read_body(std::istream& in, std::size_t length, std::string*& keep) {
    std::array<char, 65536> chunk;
    while (length > 0) {
        const std::size_t want = std::min(length, chunk.size());
        in.read(chunk.data(), static_cast<std::streamsize>(want));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (keep) {
            try {
                keep->append(chunk.data(), got);
            } catch (const std::bad_alloc&) {
                std::string().swap(*keep);
                keep = nullptr;
            }
        }
        if (got < want)
            return false;
        length -= got;
    }
    return true;
}

} // namespace

frame read_message(std::istream& in) {
    std::optional<std::size_t> length;
    while (const std::optional<std::string> line = header_line(in)) {
        if (!line->empty()) {
            if (const std::optional<std::size_t> n = announced_length(*line))
                length = n;
            continue; // Content-Type and any other header
        }
        if (!length)
            continue; // stray empty lines between messages
        frame f;
        std::string* keep = *length <= largest_body ? &f.body : nullptr;
        if (!read_body(in, *length, keep))
            return {};
        f.what = keep ? frame::kind::body : frame::kind::too_long;
        return f;
    }
    return {};
}

bool write_message(std::ostream& out, const std::string& body) {
    out << "Content-Length: " << body.size() << "\r\n\r\n" << body;
    out.flush();
    return static_cast<bool>(out);
}

} // namespace reposit_tool
