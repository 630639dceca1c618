// SPDX-License-Identifier: Apache-2.0
// How names and String values of a dump are written where their bytes cannot go as they are.
#include "text_escapes.h"

#include <cstdint>

namespace reposit_tool {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

bool is_control(unsigned char byte) {
    return byte < 0x20 || byte == 0x7f;
}

void append_hex_escape(std::string& out, std::string_view lead, unsigned code, int digits) {
    out += lead;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += hex_digits[(code >> shift) & 0xf];
}

void append_escaped(std::string& out, std::string_view bytes, bool quoted) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (is_control(byte))
            append_hex_escape(out, "\\x", byte, 2);
        else if (c == '\\' || (quoted && c == '"'))
            out.append(1, '\\').append(1, c);
        else
            out += c;
    }
}

// The escape JSON gives a character of the ASCII range, or empty when it goes as it is.
std::string_view short_json_escape(char c) {
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    }
    return {};
}

bool needs_unicode_escape(unsigned char byte) {
    return is_control(byte) || byte == '<' || byte == '>' || byte == '&';
}

} // namespace

std::size_t utf8_length(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xbf; // range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (at + length > s.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf)
            return 0;
    return length;
}

bool is_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = utf8_length(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

void append_visible(std::string& out, std::string_view bytes) {
    append_escaped(out, bytes, false);
}

void append_quoted(std::string& out, std::string_view bytes) {
    out += '"';
    append_escaped(out, bytes, true);
    out += '"';
}

void append_json_string(std::string& out, std::string_view bytes, text_encoding encoding) {
    out += '"';
    for (std::size_t at = 0; at < bytes.size();) {
        const char c = bytes[at];
        const auto byte = static_cast<unsigned char>(c);
        if (const std::string_view escape = short_json_escape(c); !escape.empty()) {
            out += escape;
            ++at;
        } else if (needs_unicode_escape(byte) ||
                   (byte >= 0x80 && encoding == text_encoding::latin1)) {
            append_hex_escape(out, "\\u", byte, 4);
            ++at;
        } else if (byte < 0x80) {
            out += c;
            ++at;
        } else {
            // UTF-8 text goes as it is, but for the line and paragraph separators, which are
            // line ends to older JavaScript. A byte that starts no sequence (the encoding was
            // chosen for other text) still gives valid JSON.
            const std::size_t length = utf8_length(bytes, at);
            const std::string_view sequence = bytes.substr(at, length);
            if (length == 0)
                append_hex_escape(out, "\\u", byte, 4);
            else if (sequence == "\xe2\x80\xa8" || sequence == "\xe2\x80\xa9")
                append_hex_escape(out, "\\u", sequence == "\xe2\x80\xa8" ? 0x2028 : 0x2029, 4);
            else
                out += sequence;
            at += length ? length : 1;
        }
    }
    out += '"';
}

} // namespace reposit_tool
