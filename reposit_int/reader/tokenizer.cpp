// SPDX-License-Identifier: Apache-2.0
// Cuts one line of a definition file into its line class, class token and name token.
#include "reader/tokenizer.h"

#include "core/attribute_types.h"
#include "core/names.h"

#include <array>

namespace rp {

namespace {

// Every class token with a meaning: the structure keywords and each attribute type's keyword.
struct keyword {
    std::string_view word;
    line_class kind;
    attr_type type = attr_type::integer;
};

constexpr std::array structure_keywords{
    keyword{"Template", line_class::template_header}, keyword{"Access", line_class::access_header},
    keyword{"Instance", line_class::instance_header}, keyword{"Object", line_class::object},
    keyword{"EndTemplate", line_class::end_template}, keyword{"EndAccess", line_class::end_access},
    keyword{"EndInstance", line_class::end_instance}, keyword{"EndObject", line_class::end_object},
};

constexpr auto keywords = [] {
    std::array<keyword, structure_keywords.size() + attribute_types.size()> all{};
    std::size_t at = 0;
    for (const keyword& k : structure_keywords)
        all[at++] = k;
    for (const attribute_type& t : attribute_types)
        all[at++] = keyword{t.keyword, line_class::attribute, t.code};
    return all;
}();

// The keywords of each length, so that a class token is compared with a few at most.
inline constexpr std::size_t most_of_one_length = 4;
using same_length = std::array<const keyword*, most_of_one_length>;

constexpr auto keywords_by_length = [] {
    std::array<same_length, class_token_limit + 1> table{};
    for (const keyword& k : keywords)
        for (const keyword*& slot : table[k.word.size()])
            if (!slot) {
                slot = &k;
                break;
            }
    return table;
}();

constexpr bool every_keyword_filed() noexcept {
    std::size_t filed = 0;
    for (const same_length& row : keywords_by_length)
        for (const keyword* k : row)
            filed += k != nullptr;
    return filed == keywords.size();
}
static_assert(every_keyword_filed(), "more keywords of one length than a row holds");

// What a byte does to the tokens: a line end or a percent sign ends the line's text, spaces
// and tabs separate tokens.
enum class byte_role : unsigned char { ordinary, separator, end };

constexpr std::array<byte_role, 256> byte_roles = [] {
    std::array<byte_role, 256> roles{};
    roles[static_cast<unsigned char>(' ')] = byte_role::separator;
    roles[static_cast<unsigned char>('\t')] = byte_role::separator;
    roles[static_cast<unsigned char>('\n')] = byte_role::end;
    roles[static_cast<unsigned char>('%')] = byte_role::end;
    return roles;
}();

constexpr byte_role role_of(char c) noexcept {
    return byte_roles[static_cast<unsigned char>(c)];
}

// The next token at or after `at`, `at` moving past it; empty once the line's text has
// ended. What is kept of it is a name: it ends at its first 0 byte and at `limit` bytes.
std::string_view next_token(std::string_view line, std::size_t& at, std::size_t limit) noexcept {
    while (at < line.size() && role_of(line[at]) == byte_role::separator)
        ++at;
    const std::size_t start = at;
    while (at < line.size() && role_of(line[at]) == byte_role::ordinary)
        ++at;
    return as_name(line.substr(start, at - start).substr(0, limit));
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
    for (const keyword* k : keywords_by_length[tokens.class_token.size()])
        if (k && same_name(k->word, tokens.class_token)) {
            tokens.kind = k->kind;
            tokens.type = k->type;
            break;
        }
    return tokens;
}

} // namespace rp
