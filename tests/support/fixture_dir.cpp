// SPDX-License-Identifier: Apache-2.0
// A scratch directory of the running test, so tests in parallel never share files.
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace rp_test {

const std::string& scratch_dir() {
    static const std::string dir = [] {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name()
                                : std::string("no_test");
        for (char& c : name)
            if (c == '/')
                c = '_';
        const std::filesystem::path path = std::filesystem::path("scratch") / name;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path.generic_string();
    }();
    return dir;
}

std::string scratch_path(const std::string& file_name) {
    return scratch_dir() + "/" + file_name;
}

} // namespace rp_test
