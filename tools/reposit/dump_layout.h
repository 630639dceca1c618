// The columns of the library's dump format, which the dump reader and writer share.
#pragma once

#include "dump_model.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace reposit_tool::layout {

inline constexpr std::size_t name_width = 40;         // "%-40s"
inline constexpr std::size_t continuation_width = 63; // "%63s" before every later element
inline constexpr std::size_t integer_width = 10;      // "%-10d"
// Indent, keyword and padding at depth 0 take this many columns before the name.
inline constexpr std::size_t keyword_and_padding = 23;

inline constexpr std::string_view total_prefix = "Total repository memory = ";
inline constexpr std::string_view memory_prefix = "Memory used for ";
inline constexpr std::string_view object_word = "Object ";
inline constexpr std::string_view closing_word = "EndObject";
inline constexpr std::string_view missing_word = "Missing";
inline constexpr std::string_view null_word = "NULL";

// The column (from 0) where an instance attribute's value starts: with a name of at most
// 40 bytes and a shallow object, column 63, whatever the type.
constexpr std::size_t value_column(value_type type, std::size_t depth, std::size_t name_size) {
    const std::size_t keyword = type_word(type).size() + 1;
    const std::size_t padding = keyword_and_padding - 2 - keyword; // 13 for Integer
    return depth + 2 + keyword + std::max(name_width, name_size) +
           (padding > depth ? padding - depth : 0);
}

// "EndTemplate", "EndAccess", "EndInstance".
std::string end_line(definition_kind kind);
// "Memory used for Template \"NAME\" = " before the figure.
std::string memory_line_prefix(definition_kind kind, std::string_view name);

} // namespace reposit_tool::layout
