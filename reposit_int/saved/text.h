// SPDX-License-Identifier: Apache-2.0
// The words, numbers, names and quoted bytes of a saved file: what the writer puts and the
// restorer takes back, each value to the same bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rp::saved {

// The first line names the format and its version; the last line counts what the file holds.
inline constexpr std::string_view format_line = "reposit_int saved 1";
inline constexpr std::string_view format_prefix = "reposit_int saved ";
inline constexpr std::string_view instance_word = "Instance";
inline constexpr std::string_view object_word = "Object";
inline constexpr std::string_view end_word = "End";
inline constexpr std::string_view instances_word = "instances";
inline constexpr std::string_view objects_word = "objects";
inline constexpr std::string_view attributes_word = "attributes";

// Room for the text of any one number.
inline constexpr std::size_t number_room = 32;

// A double as text that reads back to the same 64 bits: the shortest decimal that does
// ("0.1", "-0", "1e+35"), "inf" and "-inf", and a NaN as "nan:" with its 16 hexadecimal bits,
// which keep its sign and payload. Returns the length written into `out` (number_room bytes).
std::size_t format_real(char* out, double value) noexcept;
std::size_t format_integer(char* out, std::int64_t value) noexcept;

// The number a whole token spells, in the forms above; false for anything else (a sign '+',
// spaces, trailing text, a bare "nan", a value out of range).
bool parse_real(std::string_view token, double& value) noexcept;
bool parse_int32(std::string_view token, std::int32_t& value) noexcept;
// A count of elements: 0 to 2^31 - 1.
bool parse_count(std::string_view token, std::int32_t& value) noexcept;

// Whether a name stands bare: not empty, and every byte a visible ASCII character other than
// the quote and the backslash. Any other name is quoted.
bool is_bare_name(std::string_view name) noexcept;

// Whether `byte` stands for itself between quotes; every other byte is written as \xHH, the
// quote as \" and the backslash as \\.
constexpr bool stands_for_itself(unsigned char byte) noexcept {
    return byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\';
}

// The digits of a \xHH escape and of a NaN's bits, in lower case as the writer puts them.
inline constexpr char hex_digits[] = "0123456789abcdef";

// The length of the quoted token at the start of `text` (from its opening quote to its closing
// one, both included), or 0 when `text` holds none that closes.
std::size_t quoted_length(std::string_view text) noexcept;

// Decodes the inside of a quoted token (quotes taken off) into `out`, of which it fills at
// most `room` bytes; the number of bytes the text spells (which may be more than `room`), or
// npos for a bad escape or a byte that must be escaped standing for itself.
std::size_t unquote(std::string_view inside, char* out, std::size_t room) noexcept;
inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

} // namespace rp::saved
