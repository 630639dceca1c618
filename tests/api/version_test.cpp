// SPDX-License-Identifier: Apache-2.0
// rp_version: the shared library that runs tells the version its headers were made with.
#include "reposit_int/reposit_int.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Version, TheLibraryLoadedIsTheVersionOfItsHeaders) {
    const std::string parts = std::to_string(RP_VERSION_MAJOR) + "." +
                              std::to_string(RP_VERSION_MINOR) + "." +
                              std::to_string(RP_VERSION_PATCH);
    ASSERT_NE(rp_version(), nullptr);
    EXPECT_EQ(rp_version(), std::string(RP_VERSION_STRING));
    EXPECT_EQ(rp_version(), parts);
}

} // namespace
