// Reads a definition file in pieces of at most 79 characters, the line end included.
#pragma once

#include <cstdio>
#include <string_view>

namespace rp {

class line_source {
  public:
    static constexpr std::size_t piece_limit = 79;

    explicit line_source(std::FILE* file) noexcept : file_(file) {}

    // The next piece, ending after its line end or after 79 characters, whichever comes
    // first; false at the end of the file. A carriage return directly before a line feed is
    // part of the line end and is not kept, as text-mode reading does on Windows.
    bool next(std::string_view& piece) noexcept;

  private:
    std::FILE* file_;
    char buffer_[piece_limit + 1] = {};
};

} // namespace rp
