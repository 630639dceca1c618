// SPDX-License-Identifier: Apache-2.0
// A definition file's text cut as the library cuts it, with the editor's lines and columns.
#include "source_text.h"

#include <algorithm>

namespace reposit_tool {

std::vector<piece> pieces_of(std::string_view text) {
    std::vector<piece> pieces;
    long line = 1, column = 1;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        std::size_t characters = 0;
        bool line_end = false;
        std::size_t content_end = at;
        while (characters < piece_limit && at < text.size()) {
            ++characters;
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
    const std::string_view text = p.text.substr(0, p.text.find('%'));
    std::size_t at = 0;
    piece_tokens tokens;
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

} // namespace reposit_tool
