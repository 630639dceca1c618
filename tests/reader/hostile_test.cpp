// SPDX-License-Identifier: Apache-2.0
// The reader returns on any byte sequence: binary bytes, NUL bytes, huge lines, deep nesting.
#include "core/consistency.h"
#include "core/lookup.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Works with or without a preceding rp_initialize. The consistency check runs after each read, so
// rejected input must leave the repository as sound as accepted input does.
int read_bytes(const std::string& file_name, const std::string& bytes) {
    rp_test::write_file(rp_test::scratch_path(file_name), bytes);
    rp_test::set_env("RP_HOSTILE", rp_test::scratch_dir().c_str());
    int status = -1;
    rp_read("RP_HOSTILE", file_name.c_str(), &status);
    EXPECT_EQ(rp::consistency_problems(), std::vector<std::string>{});
    return status;
}

TEST(ReadHostile, BinaryAndNulBytes) {
    int status = -1;
    rp_initialize(rp_test::scratch_path("m.txt").c_str(), &status);
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(200000, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    EXPECT_EQ(read_bytes("binary.def", bytes), 2);
    // The length is passed explicitly because a string built from the pointer alone would end
    // after "Template T". The - 1 drops the terminator that the compiler adds.
    static constexpr char with_nuls[] =
        "Template T\0x\nObject R\0oot\n\0\0\0\nEndObject\nEndTemplate\n";
    EXPECT_EQ(read_bytes("with_nuls.def", std::string(with_nuls, sizeof with_nuls - 1)), 0)
        << "a name ends at a 0 byte; a line of 0 bytes is blank";
    ASSERT_NE(rp::find_template("T"), nullptr);
    EXPECT_STREQ(rp::find_template("T")->root->name, "R");
    rp_close();
}

// The first piece of 79 characters holds "Template " and 70 of the letters, and makes a template
// with a cut name. The pieces after it are bare runs of T, which match no keyword.
TEST(ReadHostile, OneMegabyteLine) {
    std::string line = "Template " + std::string(1 << 20, 'T') + "\n";
    EXPECT_EQ(read_bytes("long.def", line), 2) << "the rest of the line becomes unknown tokens";
    rp_close();
}

// A walk that recursed once per level would need 10000 stack frames, so the depth tries reading,
// binding, the consistency check and closing. Template and instance can share a name because each
// kind is looked up separately.
TEST(ReadHostile, TenThousandNestedObjects) {
    constexpr int depth = 10000;
    const auto numbered = [](int level) { return "O" + std::to_string(level); };
    const std::string text =
        "Template Deep\n" + rp_test::nested_object_lines(depth, numbered, "Integer a\n") +
        "EndTemplate\nInstance Deep\n" +
        rp_test::nested_object_lines(depth, numbered, "Integer a\n") + "EndInstance\n";
    EXPECT_EQ(read_bytes("deep.def", text), 0);
    const rp_instance* deep = rp::find_instance("Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->templ, rp::find_template("Deep")) << "bound";
    rp_close();
}

} // namespace
