// SPDX-License-Identifier: Apache-2.0
// Cuts one line of a definition file into its line class, class token and name token.
#include "reader/tokenizer.h"

#include "core/names.h"

#include <array>

namespace rp {

namespace {

struct keyword {
    std::string_view word;
    line_class kind;
    attr_type type = attr_type::integer;
};

constexpr std::array keywords{
    keyword{"Template", line_class::template_header},
    keyword{"Access", line_class::access_header},
    keyword{"Instance", line_class::instance_header},
    keyword{"Object", line_class::object},
    keyword{"EndTemplate", line_class::end_template},
    keyword{"EndAccess", line_class::end_access},
    keyword{"EndInstance", line_class::end_instance},
    keyword{"EndObject", line_class::end_object},
    keyword{"Integer", line_class::attribute, attr_type::integer},
    keyword{"Enum", line_class::attribute, attr_type::enumeration},
    keyword{"Real", line_class::attribute, attr_type::real},
    keyword{"String", line_class::attribute, attr_type::string},
    keyword{"Intarray", line_class::attribute, attr_type::intarray},
    keyword{"Realarray", line_class::attribute, attr_type::realarray},
};

constexpr bool is_separator(char c) noexcept {
    return c == ' ' || c == '\t';
}

// The next run of non-separator bytes at or after `at`; `at` moves past it.
std::string_view next_token(std::string_view text, std::size_t& at) noexcept {
    while (at < text.size() && is_separator(text[at]))
        ++at;
    const std::size_t start = at;
    while (at < text.size() && !is_separator(text[at]))
        ++at;
    return text.substr(start, at - start);
}

} // namespace

line_tokens tokenize(std::string_view line) noexcept {
    line = line.substr(0, line.find('\n'));
    line = line.substr(0, line.find('%'));
    std::size_t at = 0;
    line_tokens tokens;
    tokens.class_token = as_name(next_token(line, at).substr(0, class_token_limit));
    if (tokens.class_token.empty())
        return tokens;
    tokens.name = as_name(next_token(line, at).substr(0, name_token_limit));
    tokens.kind = line_class::unknown;
    for (const keyword& k : keywords)
        if (same_name(k.word, tokens.class_token)) {
            tokens.kind = k.kind;
            tokens.type = k.type;
        }
    return tokens;
}

} // namespace rp
