// SPDX-License-Identifier: Apache-2.0
// Name comparison: the letters A-Z and a-z are equal, every other byte compares exactly.
#pragma once

#include <string_view>

namespace rp {

constexpr char fold_letter(char c) noexcept {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool same_letter(char a, char b) noexcept {
    return a == b || fold_letter(a) == fold_letter(b);
}

constexpr bool same_name(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_letter(a[i], b[i]))
            return false;
    return true;
}

// The same for a record's NUL-terminated name (null reads as empty), without measuring it
// first: most names compared differ early.
constexpr bool same_name(const char* a, std::string_view b) noexcept {
    if (!a)
        return b.empty();
    for (const char c : b)
        if (*a == '\0' || !same_letter(*a++, c))
            return false;
    return *a == '\0';
}

// Names are NUL-terminated byte strings: a view of one never reaches past its first 0 byte.
constexpr std::string_view as_name(std::string_view text) noexcept {
    return text.substr(0, text.find('\0'));
}

inline std::string_view as_name(const char* text) noexcept {
    return text ? std::string_view(text) : std::string_view();
}

} // namespace rp
