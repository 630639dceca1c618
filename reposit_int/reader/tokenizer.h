// SPDX-License-Identifier: Apache-2.0
// Cuts one line of a definition file into its line class, class token and name token.
#pragma once

#include "core/records.h"

#include <string_view>

namespace rp {

enum class line_class : int {
    unknown = -1,
    blank = 0,
    template_header = 1,
    access_header = 2,
    instance_header = 3,
    object = 4,
    end_template = 5,
    end_access = 6,
    end_instance = 7,
    end_object = 8,
    attribute = 9,
};

struct line_tokens {
    line_class kind = line_class::blank;
    std::string_view class_token;        // at most 12 characters, as written
    std::string_view name;               // at most 48 characters; empty when missing
    attr_type type = attr_type::integer; // for attribute lines only
};

inline constexpr std::size_t class_token_limit = 12;
inline constexpr std::size_t name_token_limit = 48;

// The tokens view into `line`, which must outlive them. A token ends at a 0 byte, as the
// names made from it do.
line_tokens tokenize(std::string_view line) noexcept;

} // namespace rp
