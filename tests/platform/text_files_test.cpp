// SPDX-License-Identifier: Apache-2.0
// What differs between Windows and POSIX, as a caller sees it: the separator between the
// definition directory and the file name, and the line ends of the files the library
// writes and reads.
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

using namespace rp_test;

constexpr const char* directory_variable = "RP_PLATFORM_DIR";

// Text files on Windows end their lines with CR LF, elsewhere with LF.
const bool windows = path_separator() == '\\';

// A template with a comment, nested objects and attributes, and an instance of it.
std::string definitions(std::string_view name) {
    const std::string n(name);
    return "% Template " + n +
           " and an instance of it.\n"
           "Template " +
           n +
           "\n"
           "  Object " +
           n +
           "Root\n"
           "    Real gain   % set later\n"
           "    Object " +
           n +
           "Leaf\n"
           "      String label\n"
           "    EndObject\n"
           "  EndObject\n"
           "EndTemplate\n"
           "Instance " +
           n +
           "Sample\n"
           "  Object " +
           n +
           "Root\n"
           "    Real gain\n"
           "  EndObject\n"
           "EndInstance\n";
}

std::string with_crlf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Starts the library and points the directory variable at the test's scratch directory.
std::string start_library() {
    const std::string messages = scratch_path("messages.txt");
    int status = -1;
    rp_initialize(messages.c_str(), &status);
    EXPECT_EQ(status, 0);
    set_env(directory_variable, scratch_dir().c_str());
    return messages;
}

int read_definitions(const char* file) {
    int status = -1;
    rp_read(directory_variable, file, &status);
    return status;
}

// Every line of the file ends with the platform's line end, and no CR stands elsewhere.
void expect_platform_line_ends(const std::string& path) {
    const std::string bytes = read_file(path);
    const auto line_feeds = std::count(bytes.begin(), bytes.end(), '\n');
    const auto returns = std::count(bytes.begin(), bytes.end(), '\r');
    ASSERT_GT(line_feeds, 0) << path;
    EXPECT_EQ(returns, windows ? line_feeds : 0) << path;
    EXPECT_EQ(normalise_line_ends(bytes).find('\r'), std::string::npos) << path;
}

TEST(PlatformPath, DefinitionPathIsTheDirectoryTheSeparatorAndTheFile) {
    const std::string messages = start_library();
    EXPECT_EQ(read_definitions("absent.def"), 1);
    write_file(scratch_path("present.def"), definitions("Present"));
    EXPECT_EQ(read_definitions("present.def"), 0) << "the joined path opens";
    rp_close();
    const std::string expected_path = scratch_dir() + path_separator() + "absent.def";
    EXPECT_NE(
        read_text(messages).find("Cannot open data definition file \"" + expected_path + "\".\n"),
        std::string::npos)
        << read_text(messages);
}

TEST(PlatformText, MessageAndDumpFilesAreWrittenWithThePlatformLineEnds) {
    const std::string messages = start_library();
    write_file(scratch_path("reported.def"), definitions("Probe") + "Bogus line\n");
    EXPECT_EQ(read_definitions("reported.def"), 2);
    const std::string dump = scratch_path("dump.txt");
    int status = -1;
    rp_dump(dump.c_str(), 1, 1, 1, &status);
    EXPECT_EQ(status, 0);
    rp_close();
    expect_platform_line_ends(messages);
    expect_platform_line_ends(dump);
}

TEST(PlatformText, DefinitionFilesReadAlikeWithEitherLineEnd) {
    const std::string messages = start_library();
    write_file(scratch_path("lf.def"), definitions("Unix"));
    write_file(scratch_path("crlf.def"), with_crlf(definitions("Dos")));
    EXPECT_EQ(read_definitions("lf.def"), 0);
    EXPECT_EQ(read_definitions("crlf.def"), 0) << "no carriage return is left in a token";
    for (const char* name : {"Unix", "Dos"}) {
        rp_object* root = nullptr;
        int status = -1;
        rp_new((std::string(name) + "New").c_str(), name, &root, &status);
        EXPECT_EQ(status, 0) << name;
        rp_object* leaf = nullptr;
        rp_allocate((std::string(name) + "New").c_str(), (std::string(name) + "Leaf").c_str(),
                    &root, &leaf, &status);
        EXPECT_EQ(status, 0) << name;
    }
    rp_close();
    EXPECT_EQ(read_text(messages), "");
}

} // namespace
