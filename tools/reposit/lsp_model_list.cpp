// SPDX-License-Identifier: Apache-2.0
// The files of a document's model, as the nearest reposit.model lists them.
#include "lsp_model_list.h"

#include "lsp_uri.h"

#include <filesystem>
#include <fstream>
#include <string_view>

namespace reposit_tool {

namespace {

namespace fs = std::filesystem;

std::string mebibytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

// Why the file at `path` is not read, or empty when it is a regular file of at most
// `largest` bytes. Only a regular file is opened: a FIFO or a device could block the
// reading or never end it.
std::string refusal_of(const fs::path& path, std::size_t largest) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        return "it does not exist";
    if (!fs::is_regular_file(status))
        return "it is not a regular file";
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        return "its size cannot be read";
    if (size > largest)
        return "it is larger than " + mebibytes(largest);
    return {};
}

// At most `largest` bytes of a file that refusal_of passed, in text mode as the library
// reads it; none when it cannot be read or has grown past the bound since.
std::optional<std::string> bounded_text(const fs::path& path, std::size_t largest) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::string text;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > largest)
            return std::nullopt;
    }
    if (in.bad())
        return std::nullopt;
    return text;
}

// The text of the file at `path` of at most `largest` bytes, or why it is not read.
file_text bounded_file(const fs::path& path, std::size_t largest) {
    file_text read;
    read.refusal = refusal_of(path, largest);
    if (read.refusal.empty() && !(read.text = bounded_text(path, largest)))
        read.refusal = "it cannot be read";
    return read;
}

std::string_view trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The files `text` lists from `dir`, up to the document; the document alone when the list
// leaves it out.
std::vector<listed_file> listed(std::string_view text, const fs::path& dir,
                                const std::string& document) {
    std::vector<listed_file> files;
    long number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        line = trimmed(line.substr(0, line.find('%')));
        if (line.empty())
            continue;
        files.push_back({normal_path((dir / fs::path(std::string(line))).string()), number});
        if (files.back().path == document)
            return files;
    }
    return {{document, 0}};
}

} // namespace

model_list model_files(const std::string& document) {
    model_list found;
    std::error_code error;
    for (fs::path dir = fs::path(document).parent_path(); !dir.empty(); dir = dir.parent_path()) {
        const fs::path list = dir / model_file_name;
        if (fs::exists(fs::status(list, error))) {
            found.list_path = list.string();
            const file_text read = bounded_file(list, largest_model_list);
            if (!read.refusal.empty()) {
                found.refusals.push_back(
                    {0, std::string(model_file_name) + " is not read: " + read.refusal});
                found.files = {{document, 0}};
                return found;
            }
            found.files = listed(*read.text, dir, document);
            return found;
        }
        if (dir == dir.parent_path())
            break;
    }
    found.files = {{document, 0}};
    return found;
}

file_text read_model_file(const std::string& path) {
    return bounded_file(path, largest_model_file);
}

} // namespace reposit_tool
