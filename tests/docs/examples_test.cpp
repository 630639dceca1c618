// SPDX-License-Identifier: Apache-2.0
// The examples of the user documentation, read through the library: each shows the dump or
// the messages that its definition files really give.
#include "marked_blocks.h"

#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

using namespace rp_test;

// One example: its definition files, what is read, and what it is shown to give. Markers:
//   <!-- example NAME: file FILE -->        a definition file, read in the order shown
//   <!-- example NAME: read FILE... -->     what rp_read is given instead, in this order
//   <!-- example NAME: directory DIR -->    the files stand in DIR, which the variable names
//   <!-- example NAME: messages -->         the message file
//   <!-- example NAME: dump [KIND...] -->   the dump of templates, accesses, instances (all)
struct doc_example {
    std::string doc, name, directory, problem;
    int line = 0;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> reads;
    std::optional<std::string> messages, dump;
    int kinds[3] = {0, 0, 0};
};

void PrintTo(const doc_example& e, std::ostream* out) {
    *out << e.doc << ":" << e.line << " " << e.name;
}

doc_example& example_named(std::vector<doc_example>& examples, const std::string& doc,
                           const std::string& name, int line) {
    for (doc_example& e : examples)
        if (e.name == name)
            return e;
    doc_example& e = examples.emplace_back();
    e.doc = doc;
    e.name = name;
    e.line = line;
    return e;
}

void take_block(doc_example& e, const marked_block& block) {
    const std::string& what = block.words.size() > 2 ? block.words[2] : "";
    const std::vector<std::string> rest(
        block.words.begin() + std::min<std::size_t>(3, block.words.size()), block.words.end());
    if (what == "file" && rest.size() == 1)
        e.files.emplace_back(rest[0], block.text);
    else if (what == "read")
        e.reads = rest;
    else if (what == "directory" && rest.size() == 1)
        e.directory = rest[0];
    else if (what == "messages")
        e.messages = block.text;
    else if (what == "dump") {
        e.dump = block.text;
        for (const std::string& kind : rest) {
            const int index = kind == "templates"   ? 0
                              : kind == "accesses"  ? 1
                              : kind == "instances" ? 2
                                                    : -1;
            if (index < 0)
                e.problem = "unknown kind " + kind;
            else
                e.kinds[index] = 1;
        }
        if (rest.empty())
            e.kinds[0] = e.kinds[1] = e.kinds[2] = 1;
    } else
        e.problem = "marker at line " + std::to_string(block.line) + " says nothing known";
}

std::vector<doc_example> examples_of(const std::string& doc) {
    std::vector<doc_example> examples;
    for (const marked_block& block : marked_blocks(docs_path(doc))) {
        if (block.words.size() < 3 || block.words[0] != "example" || !block.words[1].ends_with(':'))
            continue;
        const std::string& word = block.words[1];
        take_block(example_named(examples, doc, word.substr(0, word.size() - 1), block.line),
                   block);
    }
    return examples;
}

std::vector<doc_example> all_examples() {
    std::vector<doc_example> examples = examples_of("format.md");
    for (doc_example& e : examples_of("dump.md"))
        examples.push_back(std::move(e));
    return examples;
}

// The text with the scratch directory and the separator after it taken out, and "\" shown
// as "/", so that paths read as the example shows them.
std::string without_scratch_dir(std::string text) {
    for (const char separator : {'/', '\\'}) {
        const std::string dir = scratch_dir() + separator;
        for (std::size_t at; (at = text.find(dir)) != std::string::npos;)
            text.erase(at, dir.size());
    }
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

class DocExample : public ::testing::TestWithParam<doc_example> {};

TEST_P(DocExample, GivesWhatTheDocumentShows) {
    const doc_example& e = GetParam();
    ASSERT_EQ(e.problem, "");
    ASSERT_FALSE(e.files.empty()) << "an example without a definition file";
    ASSERT_TRUE(e.messages || e.dump) << "an example that shows neither messages nor a dump";
    const std::string files_dir = e.directory.empty() ? scratch_dir() : scratch_path(e.directory);
    std::filesystem::create_directories(files_dir);
    for (const auto& [file, text] : e.files)
        write_file(files_dir + "/" + file, text);

    const std::string messages = scratch_path("messages.txt");
    int status = -1;
    rp_initialize(messages.c_str(), &status);
    ASSERT_EQ(status, 0);
    set_env("RP_DOC_EXAMPLES", e.directory.empty() ? nullptr : files_dir.c_str());
    std::vector<std::string> reads = e.reads;
    if (reads.empty())
        for (const auto& file : e.files)
            reads.push_back(file.first);
    for (const std::string& file : reads) {
        const std::string given = e.directory.empty() ? files_dir + "/" + file : file;
        rp_read("RP_DOC_EXAMPLES", given.c_str(), &status);
    }
    if (e.dump) {
        const std::string dump = scratch_path("dump.txt");
        rp_dump(dump.c_str(), e.kinds[0], e.kinds[1], e.kinds[2], &status);
        EXPECT_EQ(read_text(dump), *e.dump);
    }
    rp_close();
    EXPECT_EQ(without_scratch_dir(read_text(messages)), e.messages.value_or(""));
}

INSTANTIATE_TEST_SUITE_P(Docs, DocExample, ::testing::ValuesIn(all_examples()),
                         [](const auto& info) {
                             std::string name = info.param.doc.substr(0, info.param.doc.find('.'));
                             name += "_" + info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// "<!-- excerpt FILE -->": the block is a run of lines of FILE, a path from the project's
// top folder, which a test of its own keeps as the program writes it.
class DocExcerpts : public ::testing::TestWithParam<std::string> {};

TEST_P(DocExcerpts, StandInTheFilesTheyQuote) {
    const std::string& page = GetParam();
    int excerpts = 0;
    for (const marked_block& block : marked_blocks(docs_path(page))) {
        if (block.words.size() != 2 || block.words[0] != "excerpt")
            continue;
        ++excerpts;
        const std::string quoted = read_text(docs_path("../" + block.words[1]));
        EXPECT_FALSE(block.text.empty()) << page << ":" << block.line;
        EXPECT_NE(quoted.find(block.text), std::string::npos) << page << ":" << block.line;
    }
    EXPECT_GT(excerpts, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, DocExcerpts, ::testing::Values("dump.md", "../README.md"),
                         [](const auto& info) {
                             return info.param == "dump.md" ? std::string("dump") : "README";
                         });

} // namespace
