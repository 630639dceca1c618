// SPDX-License-Identifier: Apache-2.0
// Each input of the reposit tool read once: a named file, a FIFO or standard input ("-").
#include "input_once.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string_view>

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

// Standard input, or the named file, opened for reading its bytes as they are. Standard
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

// Hands every block of `in` to `take` (false: stop); whether the input was read to its end.
template <class Take> bool read_blocks(std::FILE* in, Take take) {
    std::array<char, 1 << 16> block;
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), in);
        if (got > 0 && !take(std::string_view(block.data(), got)))
            return true;
        if (got < block.size())
            return !std::ferror(in);
    }
}

} // namespace

input_copy copy_input(const std::string& name, const std::string& copy) {
    file_handle owner;
    std::FILE* const in = open_input(name, input_mode::bytes, owner);
    if (!in)
        return input_copy::not_opened;
    const file_handle out(std::fopen(copy.c_str(), "wb"));
    if (!out)
        return input_copy::not_written;
    bool written = true;
    const bool read = read_blocks(in, [&](std::string_view bytes) {
        written = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
        return written;
    });
    if (!written || std::fflush(out.get()) != 0 || std::ferror(out.get()))
        return input_copy::not_written;
    return read ? input_copy::copied : input_copy::not_read;
}

std::optional<std::string> read_input(const std::string& name, input_mode mode) {
    file_handle owner;
    std::FILE* const in = open_input(name, mode, owner);
    if (!in)
        return std::nullopt;
    std::string bytes;
    if (!read_blocks(in, [&](std::string_view block) {
            bytes.append(block);
            return true;
        }))
        return std::nullopt;
    return bytes;
}

} // namespace reposit_tool
