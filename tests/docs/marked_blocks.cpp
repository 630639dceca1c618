// SPDX-License-Identifier: Apache-2.0
// The fenced blocks of a Markdown document that a comment marks for testing.
#include "marked_blocks.h"

#include "support/files.h"

#include <sstream>

namespace rp_test {

namespace {

// Splits a document into lines and walks them with a single index that moves over markers and the
// blocks below them alike, so a line inside a marked block is not itself taken for a marker.
constexpr std::string_view marker_open = "<!-- ", marker_close = " -->", fence = "```";

std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool is_marker(const std::string& line) {
    return line.starts_with(marker_open) && line.ends_with(marker_close);
}

} // namespace

std::vector<marked_block> marked_blocks(const std::string& path) {
    std::istringstream doc(read_text(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(doc, line);)
        lines.push_back(line);
    std::vector<marked_block> blocks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!is_marker(lines[i]))
            continue;
        marked_block& block = blocks.emplace_back();
        block.line = static_cast<int>(i + 1);
        const std::string& marker = lines[i];
        // Cuts off both delimiters: "<!-- excerpt dump.md -->" has 24 characters, of which the 15
        // from position 5 remain and give two words.
        block.words = words_of(marker.substr(
            marker_open.size(), marker.size() - marker_open.size() - marker_close.size()));
        // The opening fence may carry a language after the backticks, the closing one must be
        // bare. The loop stops on the closing fence and the outer increment steps past it; without
        // a closing fence the text runs to the end of the document.
        if (i + 1 < lines.size() && lines[i + 1].starts_with(fence))
            for (i += 2; i < lines.size() && lines[i] != fence; ++i)
                block.text += lines[i] + "\n";
    }
    return blocks;
}

std::string docs_path(const std::string& file_name) {
    return std::string(RP_DOCS_DIR) + "/" + file_name;
}

} // namespace rp_test
