// SPDX-License-Identifier: Apache-2.0
// A definition file's text cut as the library cuts it: pieces of at most 79 characters, each
// with the physical line and column an editor shows, and the tokens of each piece.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace reposit_tool {

// The format's limits: pieces of a line, and how much of each token counts.
inline constexpr std::size_t piece_limit = 79;
inline constexpr std::size_t class_token_limit = 12;
inline constexpr std::size_t name_token_limit = 48;

// One piece: what the reader handles as a line and numbers from 1.
struct piece {
    std::string_view text; // without its line end
    long line = 1;         // the physical line it stands on, from 1
    long column = 1;       // of its first character on that line, from 1, in bytes
};

// A token as the reader takes it, and where the editor shows it.
struct token {
    std::string_view text;   // cut to its limit and at a 0 byte
    std::size_t written = 0; // its length in the file, before the cut
    long column = 0;         // of its first character on the physical line; 0: no token
    bool empty() const { return text.empty(); }
};

// The first three tokens of a piece after its comment is cut away; the third is what the
// reader ignores after the name.
struct piece_tokens {
    token class_token, name, rest;
};

// The pieces of a whole text; a carriage return before a line feed belongs to the line end.
// The text must outlive the pieces.
std::vector<piece> pieces_of(std::string_view text);

piece_tokens tokens_of(const piece& p);

// Where each physical line of a text starts.
std::vector<std::size_t> line_starts_of(std::string_view text);

// The physical line and column of a byte offset in a piece.
struct place {
    long line = 0, column = 0;
};
inline place place_in(const piece& p, std::size_t offset) {
    return {p.line, p.column + static_cast<long>(offset)};
}

// The text of a file, its pieces, and where diagnostics show it.
struct source_file {
    std::string path; // as diagnostics show it
    std::string text;
    std::vector<piece> pieces;            // pieces[n - 1] is the library's line n
    std::vector<std::size_t> line_starts; // the offset of each physical line

    source_file(std::string shown_path, std::string contents)
        : path(std::move(shown_path)), text(std::move(contents)), pieces(pieces_of(text)),
          line_starts(line_starts_of(text)) {}
    // The pieces look into `text`: a source file stays where it was made.
    source_file(const source_file&) = delete;
    source_file& operator=(const source_file&) = delete;

    // Where the library's line `number` starts; line 1 column 1 for a number out of range.
    place start_of(long number) const;

    // Physical line `line` (from 1) without its line end; empty out of range.
    std::string_view physical_line(long line) const;
    // The piece that holds byte `column` of physical line `line`, from 0; none past the end.
    std::size_t piece_at(long line, long column) const;
};

} // namespace reposit_tool
