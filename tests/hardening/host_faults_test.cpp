// SPDX-License-Identifier: Apache-2.0
// Faults around the library, on Linux: a definition file whose read fails, a dump to a full
// device, and a host that crashes after messages were written.
#include "core/consistency.h"
#include "reader/line_source.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using rp_test::read_text;
using rp_test::scratch_path;

// Opens at once and fails with an I/O error at the first read: page 0 is never mapped.
constexpr const char* unreadable_file = "/proc/self/mem";
// Takes every write into its buffer and fails each flush with "no space left".
constexpr const char* full_device = "/dev/full";

std::string start_library() {
    const std::string messages = scratch_path("messages.txt");
    int status = -1;
    rp_initialize(messages.c_str(), &status);
    EXPECT_EQ(status, 0);
    return messages;
}

int read_file(const char* variable, const std::string& file) {
    int status = -1;
    rp_read(variable, file.c_str(), &status);
    return status;
}

std::string dump_text() {
    const std::string path = scratch_path("dump.txt");
    int status = -1;
    rp_dump(path.c_str(), 1, 1, 1, &status);
    EXPECT_EQ(status, 0);
    return read_text(path);
}

// Messages 2 and 31 differ in their heading and first words; both name the path and ask
// for another file name.
std::string cannot_open_message(std::string_view heading, std::string_view what,
                                std::string_view path) {
    return std::string(heading) + "     Cannot open " + std::string(what) + " \"" +
           std::string(path) + "\".\n     Please specify another file name.\n\n";
}

std::string message_2(std::string_view path) {
    return cannot_open_message(
        " %%% Error while reading data definition.                  (rp_read.2)\n",
        "data definition file", path);
}

std::string message_31(std::string_view path) {
    return cannot_open_message(
        " %%% Error while dumping repository.                       (rp_dump.31)\n", "dump file",
        path);
}

TEST(HostFaults, UnreadableDefinitionFileGivesMessage2AndStatus1) {
    const std::string messages = start_library();
    rp_test::set_env("RP_DEFS", rp_test::data_path("reader/cases").c_str());
    ASSERT_EQ(read_file("RP_DEFS", "well_formed.def"), 0);
    const std::string before = dump_text();

    rp_test::set_env("RP_NONE", nullptr);
    EXPECT_EQ(read_file("RP_NONE", unreadable_file), 1);
    EXPECT_EQ(read_file("RP_NONE", unreadable_file), 0) << "handled once, like any path";
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    EXPECT_EQ(dump_text(), before);
    rp_close();
    EXPECT_EQ(read_text(messages), message_2(unreadable_file));
}

// A stream that hands out its chunks one read at a time; a missing chunk is a read that
// fails. Reads past the last chunk find the end of the file.
struct scripted_stream {
    std::vector<std::optional<std::string>> chunks;
    std::size_t next = 0;

    static ssize_t read(void* cookie, char* buffer, std::size_t size) {
        auto& self = *static_cast<scripted_stream*>(cookie);
        if (self.next == self.chunks.size())
            return 0;
        const std::optional<std::string>& chunk = self.chunks[self.next++];
        if (!chunk) {
            errno = EIO;
            return -1;
        }
        const std::size_t length = std::min(size, chunk->size());
        std::memcpy(buffer, chunk->data(), length);
        return static_cast<ssize_t>(length);
    }
};

struct ReadFailureCase {
    const char* why;
    std::vector<std::optional<std::string>> chunks;
    std::vector<std::string> pieces;
    bool failed;
};

TEST(HostFaults, FailingReadEndsTheFileWhereItFailed) {
    const std::vector<ReadFailureCase> cases = {
        {"a clean end",
         {"Template T\nObject R\nEnd"},
         {"Template T\n", "Object R\n", "End"},
         false},
        {"failure inside a line",
         {"Template T\nObject R\nEnd", std::nullopt},
         {"Template T\n", "Object R\n", "End"},
         true},
        {"nothing is read after a failure, though a retry would succeed",
         {"Object R\nEnd", std::nullopt, "Object\n"},
         {"Object R\n", "End"},
         true},
        {"nor after a failure behind a carriage return",
         {"Object R\r", std::nullopt, "\nEndObject\n"},
         {"Object R\r"},
         true},
    };
    for (const ReadFailureCase& c : cases) {
        scripted_stream stream{c.chunks};
        std::FILE* const file =
            fopencookie(&stream, "r", cookie_io_functions_t{scripted_stream::read, {}, {}, {}});
        ASSERT_NE(file, nullptr);
        rp::line_source lines(file);
        std::vector<std::string> pieces;
        for (std::string_view piece; lines.next(piece);)
            pieces.emplace_back(piece);
        EXPECT_EQ(pieces, c.pieces) << c.why;
        EXPECT_EQ(lines.failed(), c.failed) << c.why;
        std::fclose(file);
    }
}

// Definition lines whose dump is far longer than a stream buffer, so that writes fail
// before the close does.
std::string large_definition() {
    return "Template Deep\n" +
           rp_test::nested_object_lines(
               400, [](int level) { return "O" + std::to_string(level); }, "Integer count\n") +
           "EndTemplate\n";
}

TEST(HostFaults, DumpToAFullDeviceGivesMessage31AndStatus1) {
    const std::string messages = start_library();
    rp_test::write_file(scratch_path("deep.def"), large_definition());
    rp_test::set_env("RP_SCRATCH", rp_test::scratch_dir().c_str());
    ASSERT_EQ(read_file("RP_SCRATCH", "deep.def"), 0);
    const std::string before = dump_text();
    ASSERT_GT(before.size(), std::size_t{BUFSIZ} * 4);

    int status = -1;
    rp_dump(full_device, 0, 0, 0, &status);
    EXPECT_EQ(status, 1) << "only the total: the close finds the device full";
    rp_dump(full_device, 1, 1, 1, &status);
    EXPECT_EQ(status, 1) << "the writes find the device full";
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    EXPECT_EQ(dump_text(), before);
    rp_close();
    EXPECT_EQ(read_text(messages), message_31(full_device) + message_31(full_device));
}

TEST(HostFaults, MessagesWrittenBeforeACrashAreInTheFile) {
    const std::string messages = scratch_path("messages.txt");
    EXPECT_EXIT(
        {
            int status = -1;
            rp_initialize(messages.c_str(), &status);
            rp_delete("Nobody", &status);
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_EQ(read_text(messages),
              " %%% Error while deleting instance.                        (rp_delete.46)\n"
              "     Instance \"Nobody\" does not exist.\n"
              "     No instance will be deleted.\n\n");
}

} // namespace
