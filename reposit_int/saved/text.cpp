// SPDX-License-Identifier: Apache-2.0
// The words, numbers, names and quoted bytes of a saved file: what the writer puts and the
// restorer takes back, each value to the same bits.
#include "saved/text.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

namespace rp::saved {

namespace {

// Converts numbers to text and back, and checks names and decodes quoted text. Numbers go through
// to_chars and from_chars, which ignore the locale; NaNs take a separate path under this prefix,
// through their raw bits. A number is accepted only when its whole token is consumed. For quoted
// text, quoted_length finds where the token closes and unquote decodes what lies between the
// quotes.
constexpr std::string_view nan_prefix = "nan:";

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The 64 bits of a NaN written as 16 hexadecimal digits; false unless they are a NaN's.
bool parse_nan_bits(std::string_view digits, double& value) noexcept {
    if (digits.size() != 16)
        return false;
    std::uint64_t bits = 0;
    for (const char c : digits) {
        const int digit = hex_value(c);
        if (digit < 0)
            return false;
        // The first digit ends in the top four bits, the order format_real writes.
        bits = bits << 4 | static_cast<std::uint64_t>(digit);
    }
    value = std::bit_cast<double>(bits);
    // Only a NaN differs from itself, so 3ff0000000000000, the bits of 1.0, is refused.
    return value != value;
}

// The end check refuses trailing text: "12x" returns false, though value already holds 12, so go
// by the result alone.
template <class Integer> bool parse_whole(std::string_view token, Integer& value) noexcept {
    if (token.empty())
        return false;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc{} && end == token.data() + token.size();
}

} // namespace

std::size_t format_real(char* out, double value) noexcept {
    if (value != value) {
        std::memcpy(out, nan_prefix.data(), nan_prefix.size());
        const auto bits = std::bit_cast<std::uint64_t>(value);
        // Highest four bits first: i = 0 shifts by 60, i = 15 by 0.
        for (int i = 0; i < 16; ++i)
            out[nan_prefix.size() + static_cast<std::size_t>(i)] =
                hex_digits[(bits >> (60 - 4 * i)) & 0xf];
        return nan_prefix.size() + 16;
    }
    const auto [end, error] = std::to_chars(out, out + number_room, value);
    return error == std::errc{} ? static_cast<std::size_t>(end - out) : 0;
}

std::size_t format_integer(char* out, std::int64_t value) noexcept {
    const auto [end, error] = std::to_chars(out, out + number_room, value);
    return error == std::errc{} ? static_cast<std::size_t>(end - out) : 0;
}

bool parse_real(std::string_view token, double& value) noexcept {
    if (token.starts_with(nan_prefix))
        return parse_nan_bits(token.substr(nan_prefix.size()), value);
    if (token.empty())
        return false;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // A NaN is read only with its bits, so that no NaN is restored with other bits than saved.
    return error == std::errc{} && end == token.data() + token.size() && value == value;
}

bool parse_int32(std::string_view token, std::int32_t& value) noexcept {
    return parse_whole(token, value);
}

bool parse_count(std::string_view token, std::int32_t& value) noexcept {
    // The sign test also refuses "-0", which parse_whole would read as 0.
    return !token.starts_with('-') && parse_whole(token, value);
}

bool is_bare_name(std::string_view name) noexcept {
    if (name.empty())
        return false;
    // A space may stand between quotes but separates the words of a line, so a bare name cannot
    // hold one.
    for (const char c : name)
        if (!stands_for_itself(static_cast<unsigned char>(c)) || c == ' ')
            return false;
    return true;
}

std::size_t quoted_length(std::string_view text) noexcept {
    if (!text.starts_with('"'))
        return 0;
    // In "a\"b" the backslash at 2 skips the quote at 3, and the quote at 5 closes the token:
    // length 6.
    for (std::size_t at = 1; at < text.size(); ++at) {
        if (text[at] == '"')
            return at + 1;
        if (text[at] == '\\')
            ++at; // the escaped byte cannot close the token
    }
    return 0;
}

std::size_t unquote(std::string_view inside, char* out, std::size_t room) noexcept {
    std::size_t length = 0;
    // Bytes beyond room are counted but not stored, so a result above room tells the caller the
    // text was cut.
    const auto keep = [&](char byte) {
        if (length < room)
            out[length] = byte;
        ++length;
    };
    for (std::size_t at = 0; at < inside.size(); ++at) {
        const char c = inside[at];
        if (c != '\\') {
            if (!stands_for_itself(static_cast<unsigned char>(c)))
                return npos;
            keep(c);
            continue;
        }
        if (at + 1 >= inside.size())
            return npos;
        const char escaped = inside[++at];
        if (escaped == '\\' || escaped == '"') {
            keep(escaped);
            continue;
        }
        // Here at is on the x, so both digits must lie inside: \x4 alone has size 3 and fails, as
        // 1 + 2 >= 3.
        if (escaped != 'x' || at + 2 >= inside.size())
            return npos;
        const int high = hex_value(inside[at + 1]);
        const int low = hex_value(inside[at + 2]);
        if (high < 0 || low < 0)
            return npos;
        keep(static_cast<char>(high << 4 | low));
        at += 2;
    }
    return length;
}

} // namespace rp::saved
