// SPDX-License-Identifier: Apache-2.0
// The lines of a saved file, one at a time, of any length: read in large pieces into one
// buffer from the library's heap, which grows to hold the longest line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace rp::saved {

class line_reader {
  public:
    explicit line_reader(std::FILE* file) noexcept : file_(file) {}
    ~line_reader();
    line_reader(const line_reader&) = delete;
    line_reader& operator=(const line_reader&) = delete;

    enum class result {
        line,      // a line: without its "\n", and without a "\r" before it
        end,       // the file has no more bytes
        failed,    // a read failed
        no_memory, // the buffer could not grow to hold the line
    };

    // The next line. `terminated` is false for a last line that the file cut before its "\n".
    // The line stays valid until the next call.
    result next(std::string_view& line, bool& terminated) noexcept;

    // The number of the line given last: 1 for the first.
    std::uint32_t number() const noexcept { return number_; }

  private:
    // Makes room behind the bytes still to give, then reads into it; false when the buffer
    // cannot grow (no_memory_ then says so) or nothing more could be read.
    bool read_more() noexcept;

    std::FILE* file_;
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;   // first byte not given yet
    std::size_t scanned_ = 0; // bytes from begin_ known to hold no "\n"
    std::size_t end_ = 0;     // behind the last byte read
    std::uint32_t number_ = 0;
    bool at_end_ = false;
    bool no_memory_ = false;
};

} // namespace rp::saved
