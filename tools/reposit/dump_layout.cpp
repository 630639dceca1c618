// SPDX-License-Identifier: Apache-2.0
// The columns of the library's dump format, which the dump reader and writer share.
#include "dump_layout.h"

#include "number_text.h"

#include <string>

namespace reposit_tool {

namespace layout {

namespace {

// "%-10d": at least ten columns, the number first.
void append_integer_field(std::string& out, std::int32_t value) {
    // Only what is appended after this point counts towards the width, since the line already
    // holds its earlier columns.
    const std::size_t start = out.size();
    append_int(out, value);
    // 42 gets eight spaces. -2147483648 takes eleven characters, and the min then makes the
    // padding zero where the unsigned subtraction would wrap.
    out.append(integer_width - std::min(integer_width, out.size() - start), ' ');
}

} // namespace

// An int32 fits a double exactly, so the cast back for Integer and Enum loses nothing.
void append_scalar(std::string& out, value_type type, value_state state, double scalar) {
    if (state == value_state::missing)
        out += missing_word;
    else if (type == value_type::real)
        append_real(out, scalar);
    else
        append_integer_field(out, static_cast<std::int32_t>(scalar));
}

// Bytes and integers mark Missing by a reserved value, reals by their flag, because a present real
// can print like the missing one.
bool is_missing(value_type type, const dump_element& element) {
    switch (pool_of(type)) {
    case element_pool::bytes:
        return element.byte == '\0';
    case element_pool::integers:
        return element.integer == missing_int;
    case element_pool::reals:
        return element.real.missing;
    case element_pool::none:
        break;
    }
    return false;
}

void append_element(std::string& out, value_type type, const dump_element& element,
                    std::size_t position) {
    // The gaps bring the parenthesis to offset 12 for a byte (1 + 11), a Missing (7 + 5) and an
    // integer (10 + 2). A ten-character real with this single space puts it at 11.
    std::string_view gap = " ";
    if (is_missing(type, element)) {
        out += missing_word;
        gap = "     ";
    } else {
        switch (pool_of(type)) {
        case element_pool::bytes:
            out += element.byte;
            gap = "           ";
            break;
        case element_pool::integers:
            append_integer_field(out, element.integer);
            gap = "  ";
            break;
        case element_pool::reals:
            append_real(out, element.real.value);
            break;
        case element_pool::none:
            break;
        }
    }
    out.append(gap).append("(");
    append_int(out, static_cast<std::int32_t>(position));
    out += ')';
}

std::string end_line(definition_kind kind) {
    // The word is copied into a string because a string_view can't be added to a literal.
    return "End" + std::string(kind_word(kind));
}

std::string memory_line_prefix(definition_kind kind, std::string_view name) {
    return std::string(memory_prefix) + std::string(kind_word(kind)) + " \"" + std::string(name) +
           "\" = ";
}

} // namespace layout

} // namespace reposit_tool
