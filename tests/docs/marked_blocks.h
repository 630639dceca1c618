// SPDX-License-Identifier: Apache-2.0
// The fenced blocks of a Markdown document that a comment marks for testing.
#pragma once

#include <string>
#include <vector>

namespace rp_test {

// A fenced block preceded by the line "<!-- WORDS -->": the marker's words and the block's
// lines, each with its line end.
struct marked_block {
    std::vector<std::string> words;
    std::string text;
    int line = 0; // of the marker, for failure messages
};

// Every marked block of the document at `path`, in document order. A marker whose next
// line opens no fenced block gives a block with an empty text.
std::vector<marked_block> marked_blocks(const std::string& path);

// A document of the source tree's docs/ folder.
std::string docs_path(const std::string& file_name);

} // namespace rp_test
