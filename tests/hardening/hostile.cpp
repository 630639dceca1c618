// SPDX-License-Identifier: Apache-2.0
// What the hostile tests share: reading a definition file, the codes of the messages written,
// and the check that the repository is sound and gives back every block when it closes.
#include "hostile.h"

#include "core/consistency.h"
#include "core/heap.h"
#include "core/state.h"
#include "core/test_hooks.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

namespace rp_hardening {

namespace {

std::size_t messages_seen = 0;

int read_from(const char* variable, const std::string& directory, const std::string& file_name) {
    rp_test::set_env(variable, directory.c_str());
    int status = -1;
    rp_read(variable, file_name.c_str(), &status);
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{}) << file_name;
    return status;
}

} // namespace

void start_with_messages() {
    int status = -1;
    rp_initialize(rp_test::scratch_path("messages.txt").c_str(), &status);
    ASSERT_EQ(status, 0);
}

int read_scratch(const std::string& file_name, std::string_view bytes) {
    rp_test::write_file(rp_test::scratch_path(file_name), bytes);
    return read_from("RP_HARDENING_SCRATCH", rp_test::scratch_dir(), file_name);
}

int read_fixture(const std::string& file_name) {
    return read_from("RP_HARDENING_FILES", rp_test::data_path("hardening/files"), file_name);
}

std::vector<int> new_message_codes() {
    // Each message's first line ends in its tag, "(routine.code)"; line ends as LF.
    if (rp::state.message_file)
        std::fflush(rp::state.message_file);
    const std::string text = rp_test::read_text(rp_test::scratch_path("messages.txt"));
    std::vector<int> codes;
    for (std::size_t at = text.find("(rp_", messages_seen); at != std::string::npos;
         at = text.find("(rp_", at + 1)) {
        const std::size_t dot = text.find_first_not_of("abcdefghijklmnopqrstuvwxyz_", at + 1);
        if (dot == std::string::npos)
            break;
        const std::size_t end = text.find_first_not_of("0123456789", dot + 1);
        if (end != std::string::npos && text[dot] == '.' && end > dot + 1 &&
            text.compare(end, 2, ")\n") == 0)
            codes.push_back(std::stoi(text.substr(dot + 1, end - dot - 1)));
    }
    messages_seen = text.size();
    return codes;
}

void expect_sound_and_close() {
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    rp_close();
    EXPECT_EQ(rp::test_hooks::live_blocks(), 0) << "rp_close gives back every block";
}

} // namespace rp_hardening
