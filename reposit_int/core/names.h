// SPDX-License-Identifier: Apache-2.0
// Name comparison: the letters A-Z and a-z are equal, every other byte compares exactly.
#pragma once

#include <string_view>

namespace rp {

constexpr char fold_letter(char c) noexcept {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool same_name(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    if (a == b) // names found by their hash are nearly always spelt alike
        return true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold_letter(a[i]) != fold_letter(b[i]))
            return false;
    return true;
}

// Names are NUL-terminated byte strings: a view of one never reaches past its first 0 byte.
constexpr std::string_view as_name(std::string_view text) noexcept {
    return text.substr(0, text.find('\0'));
}

inline std::string_view as_name(const char* text) noexcept {
    return text ? std::string_view(text) : std::string_view();
}

} // namespace rp
