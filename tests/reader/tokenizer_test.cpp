// SPDX-License-Identifier: Apache-2.0
// Cutting lines into line class, class token and name token; reading pieces of 79 characters.
#include "reader/line_batch.h"
#include "reader/line_source.h"
#include "reader/tokenizer.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include "core/attribute_types.h"
#include "core/names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using rp::line_class;

// One line and the tokens it must give. `line` is a std::string and not a C string because one row
// carries a NUL byte inside it. A blank line is expected to give two empty tokens.
struct TokenCase {
    std::string line;
    line_class kind;
    std::string class_token;
    std::string name;
};

TEST(Tokenizer, CutsLinesIntoClassAndTokens) {
    // Longer than a name may be: the row that uses it expects the first 48 characters back. In the
    // same way "Realarrayxxxxx", 14 characters, comes back as the 12 of "Realarrayxxx". The CR in
    // "EndTemplate\r" stays in the token and spoils the keyword, since the tokenizer itself drops
    // no carriage return.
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

// All attribute keywords share one line class, so the type is what tells them apart. The pairs are
// written out by hand here, whereas tokens_by_the_rules takes them from rp::attribute_types and
// would follow a change in that table.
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

// A first word by itself; the test adds a name and a line end to it.
struct KeywordCase {
    std::string token;
    line_class kind;
};

// The near misses catch a comparison that folds more than the letter-case bit 0x20. For example
// 0x0c is 'L' (0x4c) without its 0x40 bit, and 0xc1 is 'A' (0x41) with the top bit set; neither
// may pass for the letter.
TEST(Tokenizer, KeywordsMatchInAnyLetterCaseAndNothingElseDoes) {
    const KeywordCase cases[] = {
        {"tEMPLATe", line_class::template_header},
        {"aCcEsS", line_class::access_header},
        {"INSTANCE", line_class::instance_header},
        {"oBJECT", line_class::object},
        {"endtemplatE", line_class::end_template},
        {"ENDaccess", line_class::end_access},
        {"EndINSTANCE", line_class::end_instance},
        {"endobject", line_class::end_object},
        {"iNTEGER", line_class::attribute},
        {"eNUm", line_class::attribute},
        {"REAL", line_class::attribute},
        {"StrinG", line_class::attribute},
        {"INTARRAY", line_class::attribute},
        {"REALARRAY", line_class::attribute},
        // One byte short, one byte over, and one byte off by the letter-case bit of a byte
        // that is no letter.
        {"Templat", line_class::unknown},
        {"Templates", line_class::unknown},
        {"Rea", line_class::unknown},
        {"Reals", line_class::unknown},
        {"EndObjec", line_class::unknown},
        {"EndObjectX", line_class::unknown},
        {"Realarra", line_class::unknown},
        {"Realarrayy", line_class::unknown},
        {"EndTemplat", line_class::unknown},
        {"EndTemplateX", line_class::unknown},
        {"Obj{ct", line_class::unknown},
        {"Obj[ct", line_class::unknown},
        {"@nd", line_class::unknown},
        {"`num", line_class::unknown},
        {"Rea\x0c", line_class::unknown},
        {"Re\xc1l", line_class::unknown},
        {"Intarra\x19", line_class::unknown},
        {"EndAcces\x13", line_class::unknown},
        // Other keywords' letters in a keyword's place, same length.
        {"Instancy", line_class::unknown},
        {"Intarrax", line_class::unknown},
        {"Endaccest", line_class::unknown},
        {"Strong", line_class::unknown},
        {"Objecs", line_class::unknown},
        {"Enun", line_class::unknown},
        {"R", line_class::unknown},
        {"En", line_class::unknown},
        {"EndInstanc\xc5", line_class::unknown},
        {"IntegerIntege", line_class::unknown},
    };
    for (const KeywordCase& c : cases) {
        const std::string line = c.token + " n\n";
        const rp::line_tokens t = rp::tokenize(line);
        EXPECT_EQ(t.kind, c.kind) << c.token;
        // Only "IntegerIntege", 13 characters, is longer than the limit, so its last letter is
        // dropped; the other tokens come back whole.
        EXPECT_EQ(t.class_token, c.token.substr(0, rp::class_token_limit)) << c.token;
    }
}

// The tokens as the rules state them, one rule after the other.
rp::line_tokens tokens_by_the_rules(std::string_view line) {
    // When the byte sought is absent, find gives npos and substr keeps the whole line, so a line
    // without a line end or a remark needs no case of its own.
    line = line.substr(0, line.find('\n'));
    line = line.substr(0, line.find('%'));
    std::vector<std::string_view> words;
    // For the last word `next` is npos: substr stops at the end of the line, and the search from
    // npos finds nothing, which ends the loop. In "  Object A" the words start at 2 and 9, and the
    // second one ends this way.
    for (std::size_t at = line.find_first_not_of(" \t"); at != std::string_view::npos;) {
        const std::size_t next = line.find_first_of(" \t", at);
        words.push_back(line.substr(at, next - at));
        at = line.find_first_not_of(" \t", next);
    }
    rp::line_tokens tokens;
    // A first word that as_name leaves empty, such as one starting with a NUL byte, makes the
    // whole line blank even if more words follow. The tokens then go back with their defaults.
    if (words.empty() || rp::as_name(words[0]).empty())
        return tokens;
    // Cutting before the comparison cannot turn a longer word into a keyword: 12 characters are
    // kept and the longest keywords, EndTemplate and EndInstance, have 11.
    tokens.class_token = rp::as_name(words[0]).substr(0, rp::class_token_limit);
    if (words.size() > 1)
        tokens.name = rp::as_name(words[1]).substr(0, rp::name_token_limit);
    const std::pair<std::string_view, line_class> structure[] = {
        {"Template", line_class::template_header}, {"Access", line_class::access_header},
        {"Instance", line_class::instance_header}, {"Object", line_class::object},
        {"EndTemplate", line_class::end_template}, {"EndAccess", line_class::end_access},
        {"EndInstance", line_class::end_instance}, {"EndObject", line_class::end_object},
    };
    // Stands unless one of the two loops below finds the keyword, so it has to be set before them.
    tokens.kind = line_class::unknown;
    for (const auto& [word, kind] : structure)
        if (rp::same_name(word, tokens.class_token))
            tokens.kind = kind;
    for (const rp::attribute_type& type : rp::attribute_types)
        if (rp::same_name(type.keyword, tokens.class_token)) {
            tokens.kind = line_class::attribute;
            tokens.type = type.code;
        }
    return tokens;
}

// Compares tokenize with the plain restatement in tokens_by_the_rules over many slightly damaged
// lines, so no expected tokens have to be written by hand. A change to the token rules has to be
// made in both.
TEST(Tokenizer, EveryByteThatEndsOrCutsATokenCutsAlikeAtEveryPosition) {
    // Tokens of exactly the lengths that are kept and one byte longer, keywords of every
    // length, lines that end with and without a line end; each byte that ends a line's text,
    // separates tokens or cuts a name put in place of each byte and before it.
    const std::string name48(48, 'n');
    const std::string bases[] = {
        "Template Tree\n",
        "\t  Realarray " + name48 + " trailing words\n",
        "  Object " + name48 + "x\n",
        "EndObjectabc " + name48.substr(0, 47) + "\n",
        "EndObjectabcd name\n",
        "Enum e",
        "integer\tcount % remark\n",
        "x y",
    };
    // CR separates nothing. It is here because it counts as a character of the token: put into the
    // 47-character name it makes 48, which is still kept whole, while in a 48-character name it
    // pushes the last character out.
    const char cutters[] = {'\0', '%', ' ', '\t', '\n', '\r'};
    for (const std::string& base : bases)
        for (std::size_t at = 0; at <= base.size(); ++at)
            for (const char c : cutters) {
                // The first line has the byte put in, the second has it in place of another. For
                // "x y" at 1 with '%' they are "x% y" and "x%y". Past the last byte there is
                // nothing to replace, so the second line stays the base itself.
                std::string lines[] = {base.substr(0, at) + c + base.substr(at), base};
                if (at < base.size())
                    lines[1][at] = c;
                for (const std::string& line : lines) {
                    const rp::line_tokens expected = tokens_by_the_rules(line);
                    const rp::line_tokens t = rp::tokenize(line);
                    ASSERT_EQ(t.kind, expected.kind) << line;
                    ASSERT_EQ(t.class_token, expected.class_token) << line;
                    ASSERT_EQ(t.name, expected.name) << line;
                    // The rules set a type only for attribute lines, so on other lines there is no
                    // expected type to compare.
                    if (t.kind == line_class::attribute) {
                        ASSERT_EQ(t.type, expected.type) << line;
                    }
                }
            }
}

// Sends the bytes through a real file and a line_source, and returns every piece as an owned copy,
// because the views that next hands out must not be used once the source is gone.
std::vector<std::string> pieces_of(const std::string& bytes) {
    const std::string path = rp_test::scratch_path("pieces.txt");
    rp_test::write_file(path, bytes);
    // Binary mode keeps the C library from translating CR LF on Windows, so the source sees the
    // very bytes under test.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    rp::line_source source(file);
    std::vector<std::string> pieces;
    for (std::string_view piece; source.next(piece);)
        pieces.emplace_back(piece);
    std::fclose(file);
    return pieces;
}

// The line end counts towards the 79. A line of exactly 79 characters therefore fills one piece
// and leaves its "\n" as a piece of its own, and 100 characters split into 79 and 21 plus the line
// end. An empty file gives no piece at all.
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

// CR LF counts as one character: 78 characters and CR LF are 80 bytes in the file but fit one
// piece of 79.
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
        // A CR belongs to the line end only if an LF comes directly after it. In "c\r\r\n" the
        // first CR is kept as text and the second goes with the LF, which gives "c\r\n".
        const bool line_end = bytes[at] == '\n' ||
                              (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n');
        // Steps from the CR onto its LF, so that the loop's own increment passes both and the pair
        // adds a single '\n'.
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
    // The hazards take 333 bytes, so the lead starts 666 bytes short of the block's end and each
    // hazard byte in turn meets the boundary. The subtraction is unsigned: with a block smaller
    // than that it would wrap and the loop would not run once.
    for (std::size_t lead = block - 2 * hazards.size(); lead <= block + 2; ++lead) {
        std::string bytes(lead, 'x');
        // Lead lines of 61 bytes stay below the piece limit. What remains after the last LF, 0 to
        // 60 characters, runs into the first hazard line and shifts where that line is cut.
        for (std::size_t at = 60; at < lead; at += 61)
            bytes[at] = '\n';
        bytes += hazards;
        ASSERT_EQ(pieces_of(bytes), pieces_one_at_a_time(bytes)) << "hazards at " << lead;
    }
}

// A batch's tokens stay as the source's pieces give them until the next fill, wherever the
// blocks end, and batches together give every piece once, in order.
TEST(LineBatch, GivesEveryPieceTokensThatStayValidUntilTheNextFill) {
    std::string bytes;
    // Every seventh line has 90 characters and so gives two pieces, and every third ends in CR LF.
    // Three blocks' worth makes lines run across block ends.
    for (int i = 0; bytes.size() < 3 * rp::line_source::block_size; ++i)
        bytes += (i % 7 == 0 ? std::string(90, 'L') : "  Real r" + std::to_string(i)) +
                 (i % 3 == 0 ? "\r\n" : "\n");
    bytes += "Object Last";
    const std::vector<std::string> pieces = pieces_of(bytes);
    const std::string path = rp_test::scratch_path("batches.txt");
    rp_test::write_file(path, bytes);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    rp::line_source source(file);
    rp::line_batch batch;
    std::size_t given = 0;
    while (batch.fill(source)) {
        ASSERT_FALSE(batch.lines().empty());
        // The tokens are looked at only after the whole batch has been filled, so an early line
        // whose bytes were overwritten by a later read would show up here.
        for (const rp::line_tokens& tokens : batch.lines()) {
            ASSERT_LT(given, pieces.size());
            const rp::line_tokens expected = rp::tokenize(pieces[given]);
            ASSERT_EQ(tokens.kind, expected.kind) << "piece " << given;
            ASSERT_EQ(tokens.class_token, expected.class_token) << "piece " << given;
            ASSERT_EQ(tokens.name, expected.name) << "piece " << given;
            ++given;
        }
    }
    std::fclose(file);
    // Catches pieces lost at the end; surplus ones already stop the test at the bound check in the
    // loop.
    EXPECT_EQ(given, pieces.size());
}

} // namespace
