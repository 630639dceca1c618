// SPDX-License-Identifier: Apache-2.0
// The three kinds of definition a file can open, with their kind and end words.
#pragma once

#include <array>
#include <string_view>

namespace rp {

// The process state holds the kind left open; its zero is `none`.
enum class definition_kind : int { none, template_kind, access_kind, instance_kind };

struct definition_words {
    std::string_view kind;
    std::string_view end;
};

// Indexed by definition_kind; `none` has no words.
inline constexpr std::array<definition_words, 4> words_of_kind{{
    {"", ""},
    {"Template", "EndTemplate"},
    {"Access", "EndAccess"},
    {"Instance", "EndInstance"},
}};

constexpr std::string_view kind_word(definition_kind kind) noexcept {
    return words_of_kind[static_cast<std::size_t>(kind)].kind;
}

constexpr std::string_view end_word(definition_kind kind) noexcept {
    return words_of_kind[static_cast<std::size_t>(kind)].end;
}

// The skip level that passes over the rest of a rejected definition of `kind`.
constexpr int skip_definition_level(definition_kind kind) noexcept {
    return -static_cast<int>(kind);
}

} // namespace rp
