// SPDX-License-Identifier: Apache-2.0
// The files of a document's model, as the nearest reposit.model lists them, and their texts
// read from disk only where they are files of a size a model's file can have.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace reposit_tool {

// The name of the file that lists a model's definition files, in the order they are read.
inline constexpr const char* model_file_name = "reposit.model";

// A list larger than this, or a listed file larger than that, is refused unread: both stay
// far below it in any model, and the server holds every file of a model in memory.
inline constexpr std::size_t largest_model_list = std::size_t{4} << 20;
inline constexpr std::size_t largest_model_file = std::size_t{64} << 20;

struct listed_file {
    std::string path; // made absolute
    long line = 0;    // where the list names it; 0 for a document no list names
};

// What is wrong with a list or one of its files, at its line of the list (0: the list
// itself).
struct model_refusal {
    long line = 0;
    std::string text;
};

struct model_list {
    std::string list_path;          // the list's path; empty when none names the document
    std::vector<listed_file> files; // up to and including the document, in reading order
    std::vector<model_refusal> refusals;
};

// The model's files up to and including `document` (a normal path); the document alone
// without a list, when the list leaves it out, or when the list itself is refused.
model_list model_files(const std::string& document);

// The text of a listed file, or why it is not read: it is missing, not a regular file (a
// FIFO, a device, a folder) or larger than largest_model_file.
struct file_text {
    std::optional<std::string> text;
    std::string refusal;
};
file_text read_model_file(const std::string& path);

} // namespace reposit_tool
