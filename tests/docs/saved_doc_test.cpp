// SPDX-License-Identifier: Apache-2.0
// The saved files that docs/saved.md shows are what rp_save writes, byte for byte, and they
// restore to what was saved.
#include "marked_blocks.h"

#include "reposit_int/reposit_int.h"
#include "support/files.h"
#include "support/fixture_dir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <string>

namespace {

using namespace rp_test;

// The blocks marked "<!-- saved WHAT -->", by WHAT.
std::map<std::string, std::string> saved_blocks() {
    // A WHAT used twice keeps only the later block.
    std::map<std::string, std::string> blocks;
    for (const marked_block& block : marked_blocks(docs_path("saved.md")))
        if (block.words.size() == 2 && block.words[0] == "saved")
            blocks[block.words[1]] = block.text;
    return blocks;
}

// Saves to INSTANCE.saved in the scratch directory and returns the file's contents. The restore
// below relies on that file name.
std::string saved(const char* instance) {
    const std::string path = scratch_path(std::string(instance) + ".saved");
    int status = -1;
    rp_save(path.c_str(), instance, &status);
    EXPECT_EQ(status, 0);
    return read_file(path);
}

TEST(SavedDocument, ShowsWhatSaveWrites) {
    std::map<std::string, std::string> blocks = saved_blocks();
    // Checked before the lookups, because operator[] would quietly add a missing name with an
    // empty text.
    ASSERT_EQ(blocks.size(), 3u);
    int status = -1;
    rp_initialize(scratch_path("messages.txt").c_str(), &status);
    write_file(scratch_path("saved_plant.def"), blocks["definitions"]);
    set_env("RP_DOC_SAVED", scratch_dir().c_str());
    rp_read("RP_DOC_SAVED", "saved_plant.def", &status);
    ASSERT_EQ(status, 0);

    const double level = 0.1;
    // Lengths and arrays alternate: ints, int counts, reals, real counts, characters, character
    // counts. Only one real is given here.
    rp_putdata("P1", "All", 0, nullptr, 0, nullptr, 1, &level, 0, nullptr, 0, nullptr, 0, nullptr,
               &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(saved("P1"), blocks["P1"]);

    rp_object *root = nullptr, *unit = nullptr;
    rp_new("Small", "Plant", &root, &status);
    rp_allocate("Small", "Unit", &root, &unit, &status);
    rp_allocate("Small", "Unit", &root, &unit, &status);
    const int ints[] = {5, -1, 2147483647, RP_MISSING_INT}, int_counts[] = {3, 0};
    // Values that a careless number format would lose: the sign of zero, the missing mark,
    // infinity, a NaN with an exact bit pattern, and the smallest normal double.
    const double reals[] = {-0.0, RP_MISSING_REAL, std::bit_cast<double>(0x7ff0000000000000),
                            std::bit_cast<double>(0x7ff8000000000001), 2.2250738585072014e-308};
    const int real_counts[] = {4}, char_counts[] = {7};
    // The seven characters are a, quote, b, backslash, c, NUL and line feed. The length is passed
    // explicitly since strlen would stop at 5.
    rp_putdata("Small", "All", 4, ints, 2, int_counts, 5, reals, 1, real_counts, 7, "a\"b\\c\0\n",
               1, char_counts, &status);
    ASSERT_EQ(status, 0);
    const std::string small = saved("Small");
    EXPECT_EQ(small, blocks["Small"]);

    // The name must be free before its file can be restored.
    rp_delete("Small", &status);
    rp_restore("RP_DOC_SAVED", "Small.saved", &status);
    EXPECT_EQ(status, 0);
    // Comparing saved text also covers what == on doubles cannot: a NaN never equals itself, and
    // -0.0 equals 0.0.
    EXPECT_EQ(saved("Small"), small);
    rp_close();
}

} // namespace
