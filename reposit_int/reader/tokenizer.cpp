// SPDX-License-Identifier: Apache-2.0
// Cuts one line of a definition file into its line class, class token and name token.
#include "reader/tokenizer.h"

#include "core/attribute_types.h"
#include "core/names.h"

#include <algorithm>
#include <array>

namespace rp {

namespace {

struct keyword {
    std::string_view word;
    line_class kind;
};

constexpr std::array keywords{
    keyword{"Template", line_class::template_header}, keyword{"Access", line_class::access_header},
    keyword{"Instance", line_class::instance_header}, keyword{"Object", line_class::object},
    keyword{"EndTemplate", line_class::end_template}, keyword{"EndAccess", line_class::end_access},
    keyword{"EndInstance", line_class::end_instance}, keyword{"EndObject", line_class::end_object},
};

// What a byte does to the tokens: a line end or a percent sign ends the line's text, spaces
// and tabs separate tokens, a 0 byte ends what is kept of its token.
enum class byte_role : unsigned char { ordinary, separator, end, zero };

constexpr std::array<byte_role, 256> byte_roles = [] {
    std::array<byte_role, 256> roles{};
    roles[static_cast<unsigned char>(' ')] = byte_role::separator;
    roles[static_cast<unsigned char>('\t')] = byte_role::separator;
    roles[static_cast<unsigned char>('\n')] = byte_role::end;
    roles[static_cast<unsigned char>('%')] = byte_role::end;
    roles[0] = byte_role::zero;
    return roles;
}();

constexpr byte_role role_of(char c) noexcept {
    return byte_roles[static_cast<unsigned char>(c)];
}

// The next token at or after `at`, `at` moving past it; empty once the line's text has
// ended. What is kept of it ends at its first 0 byte and at `limit` bytes.
std::string_view next_token(std::string_view line, std::size_t& at, std::size_t limit) noexcept {
    while (at < line.size() && role_of(line[at]) == byte_role::separator)
        ++at;
    const std::size_t start = at;
    std::size_t kept = limit;
    for (; at < line.size(); ++at) {
        const byte_role role = role_of(line[at]);
        if (role == byte_role::separator || role == byte_role::end)
            break;
        if (role == byte_role::zero && at - start < kept)
            kept = at - start;
    }
    return line.substr(start, std::min(at - start, kept));
}

// Whether `token` is the keyword `word`; the first letters are compared before the rest.
constexpr bool is_keyword(std::string_view word, std::string_view token) noexcept {
    return word.size() == token.size() && fold_letter(word[0]) == fold_letter(token[0]) &&
           same_name(word, token);
}

} // namespace

line_tokens tokenize(std::string_view line) noexcept {
    std::size_t at = 0;
    line_tokens tokens;
    tokens.class_token = next_token(line, at, class_token_limit);
    if (tokens.class_token.empty())
        return tokens;
    tokens.name = next_token(line, at, name_token_limit);
    tokens.kind = line_class::unknown;
    for (const keyword& k : keywords)
        if (is_keyword(k.word, tokens.class_token)) {
            tokens.kind = k.kind;
            return tokens;
        }
    // Every attribute type's keyword opens an attribute line of that type.
    for (const attribute_type& t : attribute_types)
        if (is_keyword(t.keyword, tokens.class_token)) {
            tokens.kind = line_class::attribute;
            tokens.type = t.code;
            break;
        }
    return tokens;
}

} // namespace rp
