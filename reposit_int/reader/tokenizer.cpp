// SPDX-License-Identifier: Apache-2.0
// Cuts one line of a definition file into its line class, class token and name token.
#include "reader/tokenizer.h"

#include "core/attribute_types.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace rp {

namespace {

// What a byte does to the tokens. A line end or a percent sign ends the line's text, spaces
// and tabs separate tokens, and a 0 byte ends what is kept of its token while the token's
// bytes go on up to the next separator. The order lets one compare tell a token's bytes from
// the rest.
enum class byte_role : unsigned char { ordinary, zero, separator, end };

constexpr std::array<byte_role, 256> byte_roles = [] {
    std::array<byte_role, 256> roles{};
    roles[static_cast<unsigned char>('\0')] = byte_role::zero;
    roles[static_cast<unsigned char>(' ')] = byte_role::separator;
    roles[static_cast<unsigned char>('\t')] = byte_role::separator;
    roles[static_cast<unsigned char>('\n')] = byte_role::end;
    roles[static_cast<unsigned char>('%')] = byte_role::end;
    return roles;
}();

constexpr byte_role role_of(const char* c) noexcept {
    return byte_roles[static_cast<unsigned char>(*c)];
}

// The bytes of a line as the token scan walks them. A line whose last byte ends its text needs
// no bounds check: every scan stops at that byte, so `Checked` is false for it.
template <bool Checked> struct line_bytes {
    const char* end;

    bool more(const char* at) const noexcept { return !Checked || at != end; }
};

// The next token at or after `from`, `from` moving past its bytes; empty once the line's text has
// ended. What is kept of it is a name: it ends at its first 0 byte and at `limit` bytes.
template <bool Checked>
std::string_view next_token(const char*& from, line_bytes<Checked> line,
                            std::size_t limit) noexcept {
    const char* at = from;
    while (line.more(at) && role_of(at) == byte_role::separator)
        ++at;
    const char* const start = at;
    while (line.more(at) && role_of(at) == byte_role::ordinary)
        ++at;
    const auto kept = static_cast<std::size_t>(at - start);
    while (line.more(at) && role_of(at) <= byte_role::zero)
        ++at;
    from = at;
    return std::string_view(start, kept < limit ? kept : limit);
}

// A class token as a key of two words, its bytes in the order they stand and every byte with
// the bit 0x20 set, behind the token as much as in it. For a letter that bit is what tells
// lower case from upper case, so the key of a token equals a keyword's key exactly when the
// token spells the keyword in any letter case: every byte of a keyword is a letter, and the
// empty bytes behind a token, 0 bytes turned into spaces, stand for no byte that a token holds.
struct folded_key {
    std::uint64_t low = 0;  // the first 8 bytes
    std::uint64_t high = 0; // the next 4

    friend constexpr bool operator==(const folded_key&, const folded_key&) noexcept = default;
};

inline constexpr std::uint64_t fold_bits = 0x2020202020202020u;

constexpr folded_key folded(std::uint64_t low, std::uint64_t high) noexcept {
    return folded_key{low | fold_bits, high | (fold_bits >> 32)};
}

// The key built a byte at a time, for the keywords and wherever words cannot be loaded.
constexpr folded_key key_by_bytes(std::string_view token) noexcept {
    std::uint64_t words[2] = {0, 0};
    for (std::size_t i = 0; i < token.size(); ++i)
        words[i / 8] |= std::uint64_t{static_cast<unsigned char>(token[i])} << (i % 8 * 8);
    return folded(words[0], words[1]);
}

std::uint64_t load_word(const char* at, std::size_t bytes) noexcept {
    std::uint64_t word = 0;
    std::memcpy(&word, at, bytes);
    return word;
}

// The key of a token of 1 to 12 bytes from a few loads that stay inside the token and
// overlap where it is short of a whole word: overlapping bytes land on themselves.
folded_key key_of(std::string_view token) noexcept {
    if constexpr (std::endian::native != std::endian::little) {
        return key_by_bytes(token);
    } else {
        const char* const t = token.data();
        const std::size_t n = token.size();
        if (n >= 8)
            return folded(load_word(t, 8), load_word(t + n - 4, 4) >> ((12 - n) * 8));
        if (n >= 4)
            return folded(load_word(t, 4) | load_word(t + n - 4, 4) << ((n - 4) * 8), 0);
        return folded(load_word(t, 1) | load_word(t + n / 2, 1) << (n / 2 * 8) |
                          load_word(t + n - 1, 1) << ((n - 1) * 8),
                      0);
    }
}

// Every class token with a meaning: the structure keywords and each attribute type's keyword.
struct keyword {
    std::string_view word;
    line_class kind = line_class::unknown;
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

constexpr bool keys_decide() noexcept {
    for (const keyword& k : keywords) {
        if (k.word.empty() || k.word.size() > class_token_limit)
            return false;
        for (const char c : k.word)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                return false;
    }
    return true;
}
static_assert(keys_decide(), "a keyword's key holds only letters, at most 12 of them");

// The keywords in a table of 32 slots, each at the slot that its key's first word multiplied
// by `multiplier` gives in the top 5 bits: a class token is compared with one keyword at most.
inline constexpr int slot_bits = 5;

struct keyword_slot {
    folded_key key; // all zero in a free slot, which no token's key is
    line_class kind = line_class::unknown;
    attr_type type = attr_type::integer;
};

constexpr std::size_t slot_of(std::uint64_t low, std::uint64_t multiplier) noexcept {
    return static_cast<std::size_t>((low * multiplier) >> (64 - slot_bits));
}

// The first of a run of odd numbers that files every keyword in a slot of its own.
constexpr std::uint64_t multiplier = [] {
    std::uint64_t m = 0x9E3779B97F4A7C15u;
    for (;;) {
        std::array<bool, std::size_t{1} << slot_bits> taken{};
        bool apart = true;
        for (const keyword& k : keywords) {
            bool& slot = taken[slot_of(key_by_bytes(k.word).low, m)];
            apart = apart && !slot;
            slot = true;
        }
        if (apart)
            return m;
        m += 2;
    }
}();

constexpr auto keyword_slots = [] {
    std::array<keyword_slot, std::size_t{1} << slot_bits> slots{};
    for (const keyword& k : keywords) {
        const folded_key key = key_by_bytes(k.word);
        slots[slot_of(key.low, multiplier)] = keyword_slot{key, k.kind, k.type};
    }
    return slots;
}();

// The key decides the line class: one slot, one compare of two words.
void classify(line_tokens& tokens) noexcept {
    const folded_key key = key_of(tokens.class_token);
    const keyword_slot& slot = keyword_slots[slot_of(key.low, multiplier)];
    tokens.kind = line_class::unknown;
    if (slot.key == key) {
        tokens.kind = slot.kind;
        tokens.type = slot.type;
    }
}

template <bool Checked> line_tokens cut(std::string_view text) noexcept {
    const char* at = text.data();
    const line_bytes<Checked> line{at + text.size()};
    line_tokens tokens;
    tokens.class_token = next_token(at, line, class_token_limit);
    if (tokens.class_token.empty())
        return tokens;
    tokens.name = next_token(at, line, name_token_limit);
    classify(tokens);
    return tokens;
}

} // namespace

line_tokens tokenize(std::string_view line) noexcept {
    if (!line.empty() && role_of(&line.back()) == byte_role::end)
        return cut<false>(line);
    return cut<true>(line);
}

} // namespace rp
