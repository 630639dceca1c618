// SPDX-License-Identifier: Apache-2.0
// The outline of definition files: which definitions their header lines open, in file
// order, and which one is still open when the last file ends.
#include "outline.h"

#include <array>

namespace reposit_tool {

namespace {

// The format's limits: pieces of a line, and how much of each token counts.
constexpr std::size_t piece_limit = 79;
constexpr std::size_t class_token_limit = 12;
constexpr std::size_t name_token_limit = 48;

constexpr std::array<std::string_view, 3> header_words{"Template", "Access", "Instance"};
constexpr std::array<std::string_view, 3> end_words{"EndTemplate", "EndAccess", "EndInstance"};

// The next piece: up to and including a line end, or 79 characters; a carriage return
// before a line feed belongs to the line end.
bool next_piece(std::FILE* file, std::string& piece) {
    piece.clear();
    while (piece.size() < piece_limit) {
        int c = std::getc(file);
        if (c == EOF)
            break;
        if (c == '\r') {
            const int following = std::getc(file);
            if (following == '\n')
                c = '\n';
            else if (following != EOF)
                std::ungetc(following, file);
        }
        piece.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !piece.empty();
}

// The first two tokens of a line, cut to their limits and at a 0 byte.
struct first_tokens {
    std::string_view class_token, name;
};

std::string_view token_at(std::string_view text, std::size_t& at, std::size_t limit) {
    const std::size_t start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) {
        at = text.size();
        return {};
    }
    at = std::min(text.find_first_of(" \t", start), text.size());
    std::string_view token = text.substr(start, std::min(at - start, limit));
    return token.substr(0, token.find('\0'));
}

first_tokens tokens_of(std::string_view piece) {
    piece = piece.substr(0, piece.find('\n'));
    piece = piece.substr(0, piece.find('%'));
    std::size_t at = 0;
    first_tokens tokens;
    tokens.class_token = token_at(piece, at, class_token_limit);
    tokens.name = token_at(piece, at, name_token_limit);
    return tokens;
}

constexpr std::size_t no_kind = header_words.size();

// Which of the words a header or end line's class token is, or no_kind.
std::size_t kind_of(std::string_view class_token, const std::array<std::string_view, 3>& words) {
    for (std::size_t i = 0; i < words.size(); ++i)
        if (same_name(words[i], class_token))
            return i;
    return no_kind;
}

} // namespace

std::string folded_name(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

void definition_outline::follow(std::FILE* file, const std::string& shown_path) {
    long line = 0;
    for (std::string piece; next_piece(file, piece);) {
        ++line;
        const first_tokens tokens = tokens_of(piece);
        if (const std::size_t kind = kind_of(tokens.class_token, header_words); kind != no_kind)
            on_header(kind, tokens.name, shown_path, line);
        else if (kind_of(tokens.class_token, end_words) != no_kind)
            open_ = static_cast<std::size_t>(-1);
    }
}

// A header without a name, or with a name its kind already has, is skipped and leaves
// an open definition open; any other closes the open one and opens its own.
void definition_outline::on_header(std::size_t kind, std::string_view name, const std::string& path,
                                   long line) {
    if (name.empty() || !taken_[kind].insert(folded_name(name)).second)
        return;
    open_ = definitions_.size();
    definitions_.push_back({std::string(header_words[kind]), std::string(name), path, line});
}

} // namespace reposit_tool
