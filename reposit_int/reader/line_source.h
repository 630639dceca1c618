// SPDX-License-Identifier: Apache-2.0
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
    // part of the line end and is not kept, as text-mode reading does on Windows. A read
    // that fails ends the file there: what came before it is still given, nothing after.
    bool next(std::string_view& piece) noexcept;

    // Whether the file ended because a read failed rather than at its end.
    bool failed() const noexcept { return failed_; }

  private:
    // The next character, or EOF at the end of the file or once a read has failed.
    int read_char() noexcept;

    std::FILE* file_;
    bool failed_ = false;
    char buffer_[piece_limit + 1] = {};
};

} // namespace rp
