// SPDX-License-Identifier: Apache-2.0
// Reads definition files of tests/reader/cases through the directory variable RP_DEFS.
#pragma once

#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rp_test {

inline const char* const defs_variable = "RP_DEFS";

inline std::string cases_dir() {
    return data_path("reader/cases");
}

// Starts the library with a message file in the test's scratch directory.
inline std::string start_library() {
    const std::string messages = scratch_path("messages.txt");
    int status = -1;
    rp_initialize(messages.c_str(), &status);
    EXPECT_EQ(status, 0);
    set_env(defs_variable, cases_dir().c_str());
    return messages;
}

inline int read_definitions(const std::string& file) {
    int status = -1;
    rp_read(defs_variable, file.c_str(), &status);
    return status;
}

// The message file as text, with the cases directory and the separator after it shown as
// "@DIR@/" whichever separator the platform uses.
inline std::string messages_with_dir_placeholder(const std::string& messages) {
    std::string text = read_text(messages);
    for (const char separator : {'/', '\\'}) {
        const std::string dir = cases_dir() + separator;
        for (std::size_t at; (at = text.find(dir)) != std::string::npos;)
            text.replace(at, dir.size(), "@DIR@/");
    }
    return text;
}

} // namespace rp_test
