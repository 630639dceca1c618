// SPDX-License-Identifier: Apache-2.0
// How names and String values of a dump are written where their bytes cannot go as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace reposit_tool {

// How JSON text carries a dump's bytes: as the UTF-8 text they already are, or, when some are
// not UTF-8, each byte as the character of the same number (U+0000 to U+00FF).
enum class text_encoding { utf8, latin1 };

// "UTF-8" or "Latin-1", as JSON documents name the encoding.
constexpr std::string_view encoding_word(text_encoding encoding) {
    return encoding == text_encoding::utf8 ? "UTF-8" : "Latin-1";
}

// The value of a hexadecimal digit of either case, as escapes spell bytes; -1 for any other
// byte.
constexpr int hex_digit_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool is_utf8(std::string_view bytes);
// The length of the UTF-8 sequence that starts at `at`, or 0 when none does (no overlong
// forms, no surrogates, nothing above U+10FFFF).
std::size_t utf8_length(std::string_view bytes, std::size_t at);

// For terminals: control bytes as \xNN and a backslash doubled; other bytes as they are.
void append_visible(std::string& out, std::string_view bytes);
// The same between double quotes, with a double quote escaped.
void append_quoted(std::string& out, std::string_view bytes);

// A JSON string. Besides what JSON requires, <, >, &, U+2028 and U+2029 are escaped, so the
// text can stand inside an HTML script element and in JavaScript source.
void append_json_string(std::string& out, std::string_view bytes, text_encoding encoding);

} // namespace reposit_tool
