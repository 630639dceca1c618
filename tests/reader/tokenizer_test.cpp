// SPDX-License-Identifier: Apache-2.0
// Cutting lines into line class, class token and name token; reading pieces of 79 characters.
#include "reader/line_source.h"
#include "reader/tokenizer.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using rp::line_class;

struct TokenCase {
    std::string line;
    line_class kind;
    std::string class_token;
    std::string name;
};

TEST(Tokenizer, CutsLinesIntoClassAndTokens) {
    const std::string n60(60, 'n');
    const TokenCase cases[] = {
        {"Template Tree\n", line_class::template_header, "Template", "Tree"},
        {"template tree\n", line_class::template_header, "template", "tree"},
        {"TEMPLATE T", line_class::template_header, "TEMPLATE", "T"},
        {"\t  Object\tRoot   extra words\n", line_class::object, "Object", "Root"},
        {"Object Root%comment\n", line_class::object, "Object", "Root"},
        {"Object Ro ot\n", line_class::object, "Object", "Ro"},
        {"EndObject\n", line_class::end_object, "EndObject", ""},
        {"ENDACCESS x\n", line_class::end_access, "ENDACCESS", "x"},
        {"endinstance\n", line_class::end_instance, "endinstance", ""},
        {"EndTemplate\r\n", line_class::unknown, "EndTemplate\r", ""},
        {"% only a comment\n", line_class::blank, "", ""},
        {" \t \n", line_class::blank, "", ""},
        {"\n", line_class::blank, "", ""},
        {"", line_class::blank, "", ""},
        {"   %Template T\n", line_class::blank, "", ""},
        {"Bogus name\n", line_class::unknown, "Bogus", "name"},
        {"Object " + n60 + "\n", line_class::object, "Object", std::string(48, 'n')},
        {"Realarrayxxxxx v\n", line_class::unknown, "Realarrayxxx", "v"},
        {std::string("Object A\0B\n", 11), line_class::object, "Object", "A"},
        {"Object\n", line_class::object, "Object", ""},
    };
    for (const TokenCase& c : cases) {
        const rp::line_tokens t = rp::tokenize(c.line);
        EXPECT_EQ(t.kind, c.kind) << c.line;
        EXPECT_EQ(t.class_token, c.class_token) << c.line;
        EXPECT_EQ(t.name, c.name) << c.line;
    }
}

TEST(Tokenizer, TypeKeywordsIgnoreLetterCase) {
    const std::pair<const char*, rp::attr_type> cases[] = {
        {"integer a", rp::attr_type::integer},   {"ENUM a", rp::attr_type::enumeration},
        {"Real a", rp::attr_type::real},         {"sTrInG a", rp::attr_type::string},
        {"Intarray a", rp::attr_type::intarray}, {"realarray a", rp::attr_type::realarray},
    };
    for (const auto& [line, type] : cases) {
        const rp::line_tokens t = rp::tokenize(line);
        EXPECT_EQ(t.kind, line_class::attribute) << line;
        EXPECT_EQ(t.type, type) << line;
    }
}

std::vector<std::string> pieces_of(const std::string& bytes) {
    const std::string path = rp_test::scratch_path("pieces.txt");
    rp_test::write_file(path, bytes);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    rp::line_source source(file);
    std::vector<std::string> pieces;
    for (std::string_view piece; source.next(piece);)
        pieces.emplace_back(piece);
    std::fclose(file);
    return pieces;
}

TEST(LineSource, ReadsPiecesOfAtMost79Characters) {
    const std::string s79(79, 'a');
    const std::string s100(100, 'b');
    using pieces = std::vector<std::string>;
    EXPECT_EQ(pieces_of("one\ntwo\n"), (pieces{"one\n", "two\n"}));
    EXPECT_EQ(pieces_of("no end"), (pieces{"no end"}));
    EXPECT_EQ(pieces_of(s79 + "\n"), (pieces{s79, "\n"}));
    EXPECT_EQ(pieces_of(s100 + "\n"), (pieces{s100.substr(0, 79), s100.substr(79) + "\n"}));
    EXPECT_EQ(pieces_of(""), pieces{});
}

TEST(LineSource, CarriageReturnBeforeLineFeedBelongsToTheLineEnd) {
    const std::string s78(78, 'c');
    const std::string s79(79, 'c');
    using pieces = std::vector<std::string>;
    EXPECT_EQ(pieces_of("a\r\nb\r\n"), (pieces{"a\n", "b\n"}));
    EXPECT_EQ(pieces_of(s78 + "\r\n"), (pieces{s78 + "\n"}));
    EXPECT_EQ(pieces_of(s79 + "\r\n"), (pieces{s79, "\n"}));
    EXPECT_EQ(pieces_of("a\rb\r"), (pieces{"a\rb\r"})) << "a lone CR is an ordinary byte";
}

TEST(LineSource, NulBytesAreOrdinaryBytes) {
    const std::string bytes("a\0b\n", 4);
    EXPECT_EQ(pieces_of(bytes), std::vector<std::string>{bytes});
}

// The pieces as a reader taking one character at a time cuts them.
std::vector<std::string> pieces_one_at_a_time(const std::string& bytes) {
    std::vector<std::string> pieces;
    std::string piece;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const bool line_end = bytes[at] == '\n' ||
                              (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n');
        at += bytes[at] == '\r' && line_end;
        piece += line_end ? '\n' : bytes[at];
        if (line_end || piece.size() == rp::line_source::piece_limit)
            pieces.push_back(std::move(piece)), piece.clear();
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

TEST(LineSource, PiecesAreCutAlikeWhereverABlockEnds) {
    // Every hazard of a line end within a few pieces, slid across the end of the first block:
    // long lines cut at 79, CR LF at and after the 79th character, lone and doubled CRs, NUL
    // bytes, and a file ending inside a line after a CR.
    const std::string hazards = std::string(78, 'a') + "\r\n" + std::string(79, 'b') + "\r\n" +
                                "c\r\r\n" + std::string("\0\0\n", 3) + std::string(150, 'd') +
                                "\nObject R\r\nEnd\r";
    const std::size_t block = rp::line_source::block_size;
    for (std::size_t lead = block - 2 * hazards.size(); lead <= block + 2; ++lead) {
        std::string bytes(lead, 'x');
        for (std::size_t at = 60; at < lead; at += 61)
            bytes[at] = '\n';
        bytes += hazards;
        ASSERT_EQ(pieces_of(bytes), pieces_one_at_a_time(bytes)) << "hazards at " << lead;
    }
}

} // namespace
