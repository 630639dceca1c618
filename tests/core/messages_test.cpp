// SPDX-License-Identifier: Apache-2.0
// The message catalogue: exact texts, column 60, dropped messages.
#include "core/catalogue.h"
#include "core/messages.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Starts the library with its message file at a scratch path and returns that path for
// close_and_read. EXPECT_EQ is not fatal, so a failed start is recorded and the test still runs
// on.
std::string open_message_file() {
    const std::string path = rp_test::scratch_path("messages.txt");
    // Starts at -1 so that a call which left the status untouched would not pass for a success.
    int status = -1;
    rp_initialize(path.c_str(), &status);
    EXPECT_EQ(status, 0);
    return path;
}

// Closes the library before reading, so the text is complete even if output was still buffered.
std::string close_and_read(const std::string& path) {
    rp_close();
    return rp_test::read_text(path);
}

// All messages go into one file in catalogue order, with the same arguments, and are compared as a
// whole. A new, moved or reworded entry needs the expected file changed with it.
TEST(Messages, EveryCodeWritesItsCatalogueText) {
    const std::string path = open_message_file();
    for (std::size_t i = 0; i < rp::catalogue::size(); ++i)
        rp::rp_message(rp::catalogue::at(i).code, 7, "dir/defs.txt", "Subj", "Ctx");
    EXPECT_EQ(close_and_read(path),
              rp_test::read_text(rp_test::data_path("core/all_messages.expected")));
}

class MessageCode : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(MessageCode, OpeningParenthesisStandsInColumn60) {
    const std::string path = open_message_file();
    rp::rp_message(GetParam(), 0, "", "", "");
    const std::string text = close_and_read(path);
    const std::string first_line = text.substr(0, text.find('\n'));
    // find counts from 0, so index 59 is column 60. It also finds the first parenthesis, so the
    // heading text before it may not contain one.
    EXPECT_EQ(first_line.find('('), 59u) << first_line;
    EXPECT_EQ(first_line.back(), ')');
    EXPECT_TRUE(text.ends_with("\n\n")) << "one empty line after each message";
    EXPECT_FALSE(text.ends_with("\n\n\n"));
}

// The codes are written out by hand. A code added to the catalogue reaches the test above through
// its loop, but reaches this suite only when it is listed here.
INSTANTIATE_TEST_SUITE_P(AllCodes, MessageCode,
                         ::testing::Values(2u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u,
                                           21u, 22u, 23u, 24u, 25u, 26u, 27u, 31u, 36u, 37u, 46u,
                                           51u, 52u, 53u, 54u, 55u, 61u, 62u, 63u, 64u, 65u, 66u,
                                           71u, 72u, 73u, 81u, 82u, 83u, 91u, 92u, 93u, 101u, 102u,
                                           111u, 112u, 113u, 114u, 115u, 116u));

// The heading text is 30 characters long, marker included, so 29 spaces bring the parenthesis to
// column 60.
TEST(Messages, WorkedExampleOfCode72) {
    const std::string path = open_message_file();
    rp::rp_message(rp::message::put_no_such_access, "ACC1");
    EXPECT_EQ(close_and_read(path),
              " %%% Error while storing data.                             (rp_putdata.72)\n"
              "     Access \"ACC1\" does not exist.\n"
              "     No data will be written to the repository.\n"
              "\n");
}

// A line number of 0 is printed like any other for code 16, while code 2 has no line to cite
// although it is passed one. An empty subject still gets its quotes, as code 37 shows.
TEST(Messages, ReadingCodesCiteLineZeroAndCode2CitesNone) {
    const std::string path = open_message_file();
    rp::rp_message(rp::message::misplaced_end, 0, "f.txt", "EndObject", "");
    rp::rp_message(rp::message::cannot_open_definition, 0, "f.txt", "", "");
    rp::rp_message(rp::message::new_instance_exists, 0, "", "", "T");
    EXPECT_EQ(close_and_read(path),
              "  %% Warning while reading data definition.                (rp_read.16)\n"
              "     Line 0 of file \"f.txt\".\n"
              "     Misplaced \"EndObject\".\n"
              "\n"
              " %%% Error while reading data definition.                  (rp_read.2)\n"
              "     Cannot open data definition file \"f.txt\".\n"
              "     Please specify another file name.\n"
              "\n"
              " %%% Error while creating new instance.                    (rp_new.37)\n"
              "     Instance \"\" already exists.\n"
              "     No instance will be created.\n"
              "\n");
}

// The arguments must not be used as a format string themselves: a second pass would look for a
// value for %s and shrink %% to a single sign.
TEST(Messages, PercentSignsInTextsArePrintedAsTheyStand) {
    const std::string path = open_message_file();
    rp::rp_message(rp::message::unknown_class_token, 3, "a%s.txt", "%d%%", "");
    EXPECT_EQ(close_and_read(path),
              " %%% Error while reading data definition.                  (rp_read.11)\n"
              "     Line 3 of file \"a%s.txt\".\n"
              "     Unknown class token \"%d%%\".\n"
              "     This line will be ignored.\n"
              "\n");
}

TEST(Messages, CodesOutsideTheCatalogueWriteNothing) {
    const std::string path = open_message_file();
    for (std::uint32_t code = 0; code < 200; ++code)
        if (!rp::catalogue::find(code))
            rp::rp_message(code, 1, "f", "s", "c");
    // The largest 32-bit code, which would be -1 if it were taken as signed.
    rp::rp_message(0xffffffffu, 1, "f", "s", "c");
    EXPECT_EQ(close_and_read(path), "");
}

// Early messages are dropped, not kept back: the first text must be missing from the file that is
// opened after it.
TEST(Messages, NothingIsWrittenBeforeInitialisationOrAfterClose) {
    rp::rp_message(rp::message::put_no_such_access, "early"); // no file yet: dropped
    const std::string path = open_message_file();
    rp::rp_message(rp::message::put_no_such_access, "kept");
    // Closed directly, because close_and_read would read the file before the late message is sent.
    rp_close();
    rp::rp_message(rp::message::put_no_such_access, "late");
    const std::string text = rp_test::read_text(path);
    EXPECT_EQ(text.find("early"), std::string::npos);
    EXPECT_NE(text.find("kept"), std::string::npos);
    EXPECT_EQ(text.find("late"), std::string::npos);
}

} // namespace
