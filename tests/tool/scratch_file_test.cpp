// SPDX-License-Identifier: Apache-2.0
// The reposit tool's scratch files: one made open has no name in the scratch folder from the
// start and is still read and written by its path; a named one goes when SIGTERM, SIGINT or
// SIGHUP ends the process, which then ends by that signal as it would have.
#include "environment.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using reposit_tool::scratch_file;
using reposit_tool::scratch_use;

// An empty folder of the test's own, made the scratch folder.
fs::path scratch_folder(const std::string& name) {
    const fs::path folder = fs::path(rp_test::scratch_dir()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    rp_test::set_env("TMPDIR", folder.string().c_str());
    return folder;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(ScratchFile, AnOpenOneHasNoNameAndIsReachedByItsPath) {
    const fs::path folder = scratch_folder("open");
    {
        const scratch_file file("input", scratch_use::open);
        EXPECT_FALSE(file.named());
        EXPECT_EQ(names_in(folder), std::vector<std::string>{});
        rp_test::write_file(file.path(), "the copy");
        EXPECT_EQ(rp_test::read_file(file.path()), "the copy");
    }
    const scratch_file named("dump");
    EXPECT_TRUE(named.named());
    EXPECT_EQ(fs::path(named.path()).parent_path(), folder);
}

TEST(ScratchFile, ANamedOneGoesWhenASignalEndsTheProcess) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const fs::path folder = scratch_folder("signal" + std::to_string(signal));
        const pid_t child = fork();
        if (child == 0) {
            const scratch_file file("dump");
            rp_test::write_file(file.path(), "a dump");
            raise(signal);
            _exit(names_in(folder).empty() ? 3 : 4); // the signal did not end the process
        }
        int how = 0;
        ASSERT_EQ(waitpid(child, &how, 0), child);
        EXPECT_TRUE(WIFSIGNALED(how) && WTERMSIG(how) == signal) << signal << ": " << how;
        EXPECT_EQ(names_in(folder), std::vector<std::string>{}) << signal;
    }
}

} // namespace
