// SPDX-License-Identifier: Apache-2.0
// Numbers of a dump as text: read exactly, and written as the library writes them.
#include "number_text.h"

#include <charconv>
#include <limits>

namespace reposit_tool {

namespace {

template <class Number, class... Format>
bool parse_whole(std::string_view text, Number& number, Format... format) {
    if (text.empty())
        return false;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), number, format...);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

bool parse_int32(std::string_view text, std::int32_t& number) {
    return parse_whole(text, number);
}

// The largest double prints as 1.7977e+308, whose value lies beyond it: read back, that one
// text means the largest double, so that it prints again as it was.
bool parse_real(std::string_view text, double& number) {
    if (parse_whole(text, number, std::chars_format::general))
        return true;
    const bool negative = text.starts_with('-');
    if (text.substr(negative ? 1 : 0) != "1.7977e+308")
        return false;
    number = negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    return true;
}

void append_int(std::string& out, std::int32_t number) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, result.ptr);
}

// As the dump writes a real: "%10.4e" with at least two exponent digits on every platform,
// which std::to_chars gives on its own ("1.0000e+35", "       nan").
void append_real(std::string& out, double number) {
    constexpr std::size_t width = 10;
    const std::size_t start = out.size();
    append_real_digits(out, number);
    const std::size_t length = out.size() - start;
    if (length < width)
        out.insert(start, width - length, ' ');
}

void append_real_digits(std::string& out, double number) {
    char digits[32];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, number, std::chars_format::scientific, 4);
    out.append(digits, result.ptr);
}

} // namespace reposit_tool
