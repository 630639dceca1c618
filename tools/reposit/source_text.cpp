// SPDX-License-Identifier: Apache-2.0
// A definition file's text cut as the library cuts it, with the editor's lines and columns.
#include "source_text.h"

#include <algorithm>

namespace reposit_tool {

// Cuts at a line end or after piece_limit characters, whichever comes first. A line of 100
// characters gives pieces at columns 1 and 80. Empty text gives no piece, and a final line feed
// opens no further one.
std::vector<piece> pieces_of(std::string_view text) {
    std::vector<piece> pieces;
    long line = 1, column = 1;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        std::size_t characters = 0;
        bool line_end = false;
        std::size_t content_end = at;
        // A line of exactly 79 characters stops the loop before its line end, which then makes an
        // empty piece at column 80 of the same line.
        while (characters < piece_limit && at < text.size()) {
            ++characters;
            // A carriage return without a line feed after it is ordinary content. The pair is
            // consumed as one character, so it is never split between two pieces.
            if (text[at] == '\n' ||
                (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
                content_end = at;
                at += text[at] == '\r' ? 2 : 1;
                line_end = true;
                break;
            }
            content_end = ++at;
        }
        pieces.push_back({text.substr(start, content_end - start), line, column});
        if (line_end) {
            ++line;
            column = 1;
        } else {
            column += static_cast<long>(characters);
        }
    }
    return pieces;
}

namespace {

// `at` moves past the whole word, even the part over `limit`, so the next token starts after a
// blank and not inside this word. A word of 15 characters with limit 12 has 12 in its text and 15
// in `written`.
token token_at(const piece& p, std::string_view text, std::size_t& at, std::size_t limit) {
    const std::size_t start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) {
        at = text.size();
        return {};
    }
    at = std::min(text.find_first_of(" \t", start), text.size());
    std::string_view cut = text.substr(start, std::min(at - start, limit));
    cut = cut.substr(0, cut.find('\0'));
    return {cut, at - start, place_in(p, start).column};
}

} // namespace

piece_tokens tokens_of(const piece& p) {
    // A percent sign starts the comment even inside a word: "ab%c" leaves "ab".
    const std::string_view text = p.text.substr(0, p.text.find('%'));
    std::size_t at = 0;
    piece_tokens tokens;
    // The order of these calls matters, as each goes on where the one before left `at`.
    tokens.class_token = token_at(p, text, at, class_token_limit);
    tokens.name = token_at(p, text, at, name_token_limit);
    tokens.rest = token_at(p, text, at, text.size());
    return tokens;
}

place source_file::start_of(long number) const {
    if (number < 1 || static_cast<std::size_t>(number) > pieces.size())
        return {1, 1};
    const piece& p = pieces[static_cast<std::size_t>(number) - 1];
    return {p.line, p.column};
}

std::vector<std::size_t> line_starts_of(std::string_view text) {
    // Even an empty text has one line; "a\n" has two, at offsets 0 and 2.
    std::vector<std::size_t> starts{0};
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', at + 1))
        starts.push_back(at + 1);
    return starts;
}

std::string_view source_file::physical_line(long line) const {
    if (line < 1 || static_cast<std::size_t>(line) > line_starts.size())
        return {};
    const std::size_t start = line_starts[static_cast<std::size_t>(line) - 1];
    std::string_view rest = std::string_view(text).substr(start);
    rest = rest.substr(0, rest.find('\n'));
    if (rest.ends_with('\r'))
        rest.remove_suffix(1);
    return rest;
}

// `column` counts from 0 and a piece's column from 1, hence the + 1 below. On a line of 100 bytes,
// column 78 is in the first piece and 79 in the second.
std::size_t source_file::piece_at(long line, long column) const {
    // The last piece that starts at or before the place.
    const auto after = std::upper_bound(
        pieces.begin(), pieces.end(), place{line, column + 1}, [](const place& at, const piece& p) {
            return at.line < p.line || (at.line == p.line && at.column < p.column);
        });
    // The piece found may belong to an earlier line, as the empty line after a final line feed has
    // none of its own.
    if (after == pieces.begin() || (after - 1)->line != line)
        return static_cast<std::size_t>(-1);
    return static_cast<std::size_t>(after - pieces.begin() - 1);
}

} // namespace reposit_tool
