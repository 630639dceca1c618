// SPDX-License-Identifier: Apache-2.0
// One attribute of the dump: type keyword, padded name and, for instances, its value.
#include "dump/attribute_line.h"

#include "core/attribute_types.h"
#include "dump/numbers.h"
#include "dump/output.h"

#include <cstdint>
#include <string_view>

namespace rp::dump {

namespace {

// Indent (depth + 2), keyword and value padding always add up to this many columns before
// the 40-column name, so that values and continued elements start in column 64.
constexpr int name_width = 40;
constexpr int keyword_and_padding = 21;
constexpr int continuation_width = 2 + keyword_and_padding + name_width; // 63

// The keyword is followed by one space; a type code that names no type has neither.
constexpr int keyword_width(std::int32_t type) noexcept {
    return is_type_code(type)
               ? static_cast<int>(type_of(static_cast<attr_type>(type)).keyword.size()) + 1
               : 0;
}

// Spaces between name and value at depth 0 (K): 13 for Integer down to 11 for Realarray.
constexpr int value_padding(std::int32_t type) noexcept {
    return keyword_and_padding - keyword_width(type);
}
static_assert(value_padding(1) == 13 && value_padding(2) == 16 && value_padding(3) == 16 &&
              value_padding(4) == 14 && value_padding(5) == 12 && value_padding(6) == 11);

bool is_missing(unsigned char byte) noexcept {
    return byte == 0;
}
bool is_missing(std::int32_t element) noexcept {
    return element == missing_int;
}
bool is_missing(double element) noexcept {
    return element == missing_real;
}

void write_present(std::FILE* file, unsigned char byte, int position) noexcept {
    std::fprintf(file, "%-10c  (%d)\n", byte, position);
}
void write_present(std::FILE* file, std::int32_t element, int position) noexcept {
    std::fprintf(file, "%-10d  (%d)\n", element, position);
}
void write_present(std::FILE* file, double element, int position) noexcept {
    const real_text text(element);
    std::fprintf(file, "%.*s (%d)\n", static_cast<int>(text.view().size()), text.view().data(),
                 position);
}

// One line per element, the first on the attribute's own line, then an empty line.
template <class Element>
void write_elements(std::FILE* file, const void* data, std::int32_t count) noexcept {
    const auto* elements = static_cast<const Element*>(data);
    for (std::int32_t i = 0; i < count; ++i) {
        const int position = i + 1;
        write_spaces(file, i == 0 ? 0 : continuation_width);
        if (is_missing(elements[i]))
            std::fprintf(file, "Missing     (%d)\n", position);
        else
            write_present(file, elements[i], position);
    }
    std::fputs("\n", file);
}

void write_whole_number(std::FILE* file, double value) noexcept {
    const std::int32_t number = truncate_to_int32(value);
    if (number == missing_int)
        std::fputs("Missing\n", file);
    else
        std::fprintf(file, "%-10d\n", number);
}

void write_real(std::FILE* file, double value) noexcept {
    if (value == missing_real) {
        std::fputs("Missing\n", file);
        return;
    }
    const real_text text(value);
    std::fprintf(file, "%.*s\n", static_cast<int>(text.view().size()), text.view().data());
}

void write_buffer(std::FILE* file, const rp_attribute& attribute,
                  const attribute_type& type) noexcept {
    const std::int32_t count = truncate_to_int32(attribute.value);
    if (!attribute.data || count <= 0) {
        std::fputs("NULL\n", file);
        return;
    }
    switch (type.travels_in) {
    case value_array::chars:
        return write_elements<unsigned char>(file, attribute.data, count);
    case value_array::ints:
        return write_elements<std::int32_t>(file, attribute.data, count);
    case value_array::reals:
        return write_elements<double>(file, attribute.data, count);
    }
}

void write_value(std::FILE* file, const rp_attribute& attribute) noexcept {
    const attribute_type* const type = type_of(attribute.type);
    if (!type)
        std::fputs("\n", file); // no type code to read a value by
    else if (type->owns_buffer())
        write_buffer(file, attribute, *type);
    else if (type->travels_in == value_array::reals)
        write_real(file, attribute.value);
    else
        write_whole_number(file, attribute.value);
}

} // namespace

void write_attribute_line(std::FILE* file, const rp_attribute& attribute, int depth,
                          bool with_values) noexcept {
    const attribute_type* const type = type_of(attribute.type);
    write_spaces(file, depth + 2);
    if (type)
        std::fprintf(file, "%.*s %-40s", static_cast<int>(type->keyword.size()),
                     type->keyword.data(), attribute.name);
    else
        std::fprintf(file, "%-40s", attribute.name);
    if (!with_values) {
        std::fputs("\n", file);
        return;
    }
    write_spaces(file, value_padding(attribute.type) - depth);
    write_value(file, attribute);
}

} // namespace rp::dump
