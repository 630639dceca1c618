// SPDX-License-Identifier: Apache-2.0
// Definition files read end to end: expected statuses, message files and dumps, byte for byte.
#include "reading.h"

#include <gtest/gtest.h>

namespace {

using namespace rp_test;

struct GoldenCase {
    const char* name;
    int status;
};

// Shown by name: printed as raw bytes, the case would show its padding, which is never set.
void PrintTo(const GoldenCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadGolden : public ::testing::TestWithParam<GoldenCase> {};

// The dump is taken while the definitions are still loaded, and the message file is read only
// after rp_close, so anything the dump or the close reports is compared too.
TEST_P(ReadGolden, MessagesAndDumpMatchTheExpectedFiles) {
    const GoldenCase c = GetParam();
    const std::string messages = start_library();
    EXPECT_EQ(read_definitions(std::string(c.name) + ".def"), c.status);
    const std::string expected_dump = cases_dir() + "/" + c.name + ".dump";
    ASSERT_TRUE(file_exists(expected_dump)) << "every case has its expected dump";
    const std::string dump = scratch_path("dump.txt");
    // Starting at -1 keeps a call that never sets the status from passing as success.
    int status = -1;
    rp_dump(dump.c_str(), 1, 1, 1, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_text(dump), read_text(expected_dump));
    rp_close();
    // The messages name the file by its full path, which differs between machines, so the
    // directory is replaced before the comparison.
    EXPECT_EQ(messages_with_dir_placeholder(messages),
              read_text(cases_dir() + "/" + c.name + ".messages"));
}

// The lambda makes the file stem the test name, so stems must be unique and hold only letters,
// digits and underscores. left_open expects 0 although its definition is never ended: that is
// reported by the next file read, which ReadAfterLeftOpen covers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadGolden,
    ::testing::Values(GoldenCase{"well_formed", 0}, GoldenCase{"line_errors", 2},
                      GoldenCase{"definition_errors", 2}, GoldenCase{"instance_order", 0},
                      GoldenCase{"long_lines", 2}, GoldenCase{"left_open", 0},
                      GoldenCase{"skipped_definitions", 2}, GoldenCase{"bound_spelling", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Status 1 means that nothing could be read, while a file that opens but holds bad lines gives 2.
// The text is compared to the byte, padding included.
TEST(Read, MissingFileGivesMessage2AndStatus1) {
    const std::string messages = start_library();
    EXPECT_EQ(read_definitions("no_such_file.def"), 1);
    rp_close();
    EXPECT_EQ(messages_with_dir_placeholder(messages),
              " %%% Error while reading data definition.                  (rp_read.2)\n"
              "     Cannot open data definition file \"@DIR@/no_such_file.def\".\n"
              "     Please specify another file name.\n"
              "\n");
}

// The file has errors, so the 0 of the later calls shows that it was not read again, and the
// messages are those of a single read. The upper-case path is recognised before any attempt to
// open it, so it gives 0 even where file names are case-sensitive.
TEST(Read, SamePathTwiceIsReadOnceWhateverTheLetterCase) {
    const std::string messages = start_library();
    EXPECT_EQ(read_definitions("line_errors.def"), 2);
    EXPECT_EQ(read_definitions("line_errors.def"), 0);
    EXPECT_EQ(read_definitions("LINE_ERRORS.DEF"), 0);
    rp_close();
    EXPECT_EQ(messages_with_dir_placeholder(messages),
              read_text(cases_dir() + "/line_errors.messages"));
}

// A path is noted even when opening it fails. Here the first call gives 1 and the second 0; had
// the file been read, its unknown word would have given 2 and a message.
TEST(Read, FileMissingAtFirstIsNotReadOnceItExists) {
    const std::string dir = scratch_dir();
    set_env("RP_LATE", dir.c_str());
    const std::string messages = start_library();
    int status = -1;
    rp_read("RP_LATE", "late.def", &status);
    EXPECT_EQ(status, 1);
    write_file(dir + "/late.def", "Bogus\n");
    rp_read("RP_LATE", "late.def", &status);
    EXPECT_EQ(status, 0);
    rp_close();
    EXPECT_EQ(read_text(messages).find("Bogus"), std::string::npos);
}

// On Linux fopen opens a directory and only reading from it fails, so a successful open is not
// enough to accept a path.
TEST(Read, DirectoryOrEmptyPathCannotBeOpened) {
    start_library();
    set_env("RP_NONE", nullptr);
    int status = -1;
    rp_read("RP_NONE", "", &status);
    EXPECT_EQ(status, 1);
    rp_read("RP_NONE", cases_dir().c_str(), &status);
    EXPECT_EQ(status, 1) << "a directory holds no definitions";
}

TEST(Read, PathIsTheFileAloneWithoutTheVariableAndOneTrailingSeparatorIsDropped) {
    start_library();
    int status = -1;
    set_env("RP_EMPTY", "");
    rp_read("RP_EMPTY", (cases_dir() + "/well_formed.def").c_str(), &status);
    EXPECT_EQ(status, 0);
    set_env("RP_TRAILING", (cases_dir() + path_separator()).c_str());
    rp_read("RP_TRAILING", "instance_order.def", &status);
    EXPECT_EQ(status, 0);
    set_env("RP_PLAIN", cases_dir().c_str());
    rp_read("RP_PLAIN", "instance_order.def", &status);
    EXPECT_EQ(status, 0) << "the same path as with the trailing separator: handled once";
    set_env("RP_UNSET", nullptr);
    rp_read("RP_UNSET", "no_such_file.def", &status);
    EXPECT_EQ(status, 1);
}

// A second file read while the first left a definition open: its messages.
struct FollowingFileCase {
    // Stem of the file read second. Its .messages file holds the messages of both reads, as the
    // whole message file is compared.
    const char* name;
    const char* why;
};

// Without this GoogleTest would print the bytes of the two pointers, which say nothing about the
// case.
void PrintTo(const FollowingFileCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadAfterLeftOpen : public ::testing::TestWithParam<FollowingFileCase> {};

TEST_P(ReadAfterLeftOpen, MessagesMatchTheExpectedFile) {
    const FollowingFileCase c = GetParam();
    const std::string messages = start_library();
    EXPECT_EQ(read_definitions("left_open.def"), 0);
    EXPECT_EQ(read_definitions(std::string(c.name) + ".def"), 2);
    rp_close();
    EXPECT_EQ(messages_with_dir_placeholder(messages),
              read_text(cases_dir() + "/" + c.name + ".messages"))
        << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAfterLeftOpen,
    ::testing::Values(FollowingFileCase{"next_file", "the open definition is reported at line 1"},
                      FollowingFileCase{
                          "starts_inside",
                          "lines before the first header never join the earlier definition"}),
    [](const auto& info) { return std::string(info.param.name); });

// start_library is not called, so the directory variable is set here. The statuses must be the
// same as with a message file.
TEST(Read, WorksWithoutMessageFile) {
    set_env(defs_variable, cases_dir().c_str());
    EXPECT_EQ(read_definitions("line_errors.def"), 2);
    EXPECT_EQ(read_definitions("no_such_file.def"), 1);
    rp_close();
}

} // namespace
