// SPDX-License-Identifier: Apache-2.0
// The message reference holds every code of the catalogue, each shown exactly as the
// library prints it, and no code the catalogue lacks.
#include "marked_blocks.h"

#include "core/catalogue.h"
#include "core/messages.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace rp_test;

// "<!-- message 23 line=4 file=pump.def subject=n context=Root -->": the code, and the
// arguments its example is printed with (a missing one is empty, a space is %20).
struct shown_message {
    std::uint32_t code = 0;
    std::map<std::string, std::string> arguments;
    std::string text;
    int line = 0;
};

// Reads the page anew on each call, in document order. A code shown twice stays in the list twice,
// which lets the test below count it.
std::vector<shown_message> shown_messages() {
    std::vector<shown_message> shown;
    for (const marked_block& block : marked_blocks(docs_path("messages.md"))) {
        if (block.words.size() < 2 || block.words[0] != "message")
            continue;
        shown_message m;
        // std::stoul throws when the word does not start with a number, so a mistyped marker fails
        // the test instead of being skipped.
        m.code = static_cast<std::uint32_t>(std::stoul(block.words[1]));
        for (std::size_t i = 2; i < block.words.size(); ++i) {
            // "line=4" gives the name "line" and the value "4". A word without "=" becomes both
            // name and value, because npos + 1 wraps round to 0.
            const std::string& word = block.words[i];
            // A value spells a space as %20: the marker's words are split at spaces.
            std::string value = word.substr(word.find('=') + 1);
            for (std::size_t at; (at = value.find("%20")) != std::string::npos;)
                value.replace(at, 3, " ");
            // A name given twice keeps its last value.
            m.arguments[word.substr(0, word.find('='))] = value;
        }
        m.text = block.text;
        m.line = block.line;
        shown.push_back(std::move(m));
    }
    return shown;
}

std::vector<std::uint32_t> catalogue_codes() {
    std::vector<std::uint32_t> codes;
    for (std::size_t i = 0; i < rp::catalogue::size(); ++i)
        codes.push_back(static_cast<std::uint32_t>(rp::catalogue::at(i).code));
    return codes;
}

class DocumentedMessage : public ::testing::TestWithParam<std::uint32_t> {};

// Goes from the catalogue to the page, one test for each code, so a code that the page lacks fails
// under its own name.
TEST_P(DocumentedMessage, IsShownOnceAsTheLibraryPrintsIt) {
    const std::uint32_t code = GetParam();
    std::vector<shown_message> of_code;
    for (shown_message& m : shown_messages())
        if (m.code == code)
            of_code.push_back(std::move(m));
    // Must stop the test here: front() below needs an element. Two examples of one code fail as
    // well.
    ASSERT_EQ(of_code.size(), 1u) << "docs/messages.md shows message " << code;
    const shown_message& m = of_code.front();

    const std::string path = scratch_path("messages.txt");
    int status = -1;
    rp_initialize(path.c_str(), &status);
    ASSERT_EQ(status, 0);
    auto argument = [&m](const char* name) {
        const auto found = m.arguments.find(name);
        return found == m.arguments.end() ? std::string() : found->second;
    };
    const std::string line = argument("line");
    // The message is issued directly, without provoking the error it describes. A marker without a
    // line number passes 0.
    rp::rp_message(code, static_cast<std::uint32_t>(line.empty() ? 0 : std::stoul(line)),
                   argument("file"), argument("subject"), argument("context"));
    rp_close();
    // The whole file is compared, after rp_close, so any other output between opening and closing
    // would fail too.
    EXPECT_EQ(m.text, read_text(path)) << "docs/messages.md line " << m.line;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, DocumentedMessage, ::testing::ValuesIn(catalogue_codes()),
                         [](const auto& info) { return "code_" + std::to_string(info.param); });

// The opposite direction to DocumentedMessage, which starts from catalogue codes and cannot notice
// an extra one on the page. EXPECT lets one run report every stray code.
TEST(MessagesDoc, ShowsNoCodeOutsideTheCatalogue) {
    const std::vector<std::uint32_t> codes = catalogue_codes();
    for (const shown_message& m : shown_messages())
        EXPECT_NE(std::find(codes.begin(), codes.end(), m.code), codes.end())
            << "docs/messages.md line " << m.line << " shows message " << m.code;
}

} // namespace
