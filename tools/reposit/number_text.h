// SPDX-License-Identifier: Apache-2.0
// Numbers of a dump as text: read exactly, and written as the library writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace reposit_tool {

// The whole of `text` as a number; false for anything else, or out of range.
bool parse_int32(std::string_view text, std::int32_t& number);
bool parse_real(std::string_view text, double& number); // also nan, -nan, inf, -inf

void append_int(std::string& out, std::int32_t number);
// "%10.4e" as the library writes it: "8.6200e-02", "       nan".
void append_real(std::string& out, double number);
// The same without the padding: the dump's digits, a valid JSON number when finite.
void append_real_digits(std::string& out, double number);

} // namespace reposit_tool
