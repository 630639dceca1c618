// SPDX-License-Identifier: Apache-2.0
// The columns of the library's dump format, which the dump reader and writer share.
#pragma once

#include "dump_model.h"

#include <algorithm>
#include <cstddef>
#include <string>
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

// The spaces between the 40-column name and the value: 13 - depth for Integer down to
// 11 - depth for Realarray, and none once the object is that deep.
constexpr std::size_t value_padding(value_type type, std::size_t depth) {
    const std::size_t padding = keyword_and_padding - 2 - (type_word(type).size() + 1);
    return padding > depth ? padding - depth : 0;
}

// The column (from 0) where an instance attribute's value starts: with a name of at most
// 40 bytes and a shallow object, column 63, whatever the type.
constexpr std::size_t value_column(value_type type, std::size_t depth, std::size_t name_size) {
    return depth + 2 + type_word(type).size() + 1 + std::max(name_width, name_size) +
           value_padding(type, depth);
}

// A scalar's value as its line shows it, line end excluded: "Missing", "%-10d", "%10.4e".
void append_scalar(std::string& out, value_type type, value_state state, double scalar);
// An element line after its prefix, line end excluded: "x           (3)", "Missing     (2)",
// "%-10d  (1)", "%10.4e (4)".
void append_element(std::string& out, value_type type, const dump_element& element,
                    std::size_t position);
bool is_missing(value_type type, const dump_element& element);

// "EndTemplate", "EndAccess", "EndInstance".
std::string end_line(definition_kind kind);
// "Memory used for Template \"NAME\" = " before the figure.
std::string memory_line_prefix(definition_kind kind, std::string_view name);

} // namespace reposit_tool::layout
