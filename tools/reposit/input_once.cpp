// SPDX-License-Identifier: Apache-2.0
// Each input of the reposit tool read once: a named file, a FIFO or standard input ("-").
#include "input_once.h"

#include <array>
#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace reposit_tool {

namespace {

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

// Standard input, or the named file, opened for reading in `mode`. Standard
// input is not closed: the tool reads it once, through this one stream.
std::FILE* open_input(const std::string& name, input_mode mode, file_handle& owner) {
    if (name != "-") {
        owner.reset(std::fopen(name.c_str(), mode == input_mode::bytes ? "rb" : "r"));
        return owner.get();
    }
#ifdef _WIN32
    _setmode(_fileno(stdin), mode == input_mode::bytes ? _O_BINARY : _O_TEXT);
#endif
    return stdin;
}

} // namespace

std::optional<std::string> read_input(const std::string& name, input_mode mode) {
    file_handle owner;
    std::FILE* const in = open_input(name, mode, owner);
    if (!in)
        return std::nullopt;
    std::string bytes;
    std::array<char, 1 << 16> block;
    for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), in)) > 0;)
        bytes.append(block.data(), got);
    if (std::ferror(in))
        return std::nullopt;
    return bytes;
}

} // namespace reposit_tool
