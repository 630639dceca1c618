// SPDX-License-Identifier: Apache-2.0
// Reads a definition file in pieces of at most 79 characters, the line end included.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace rp {

// The file is read in blocks, and each piece is a view into the block that holds it: a piece
// that a block boundary would cut is moved to the front before the next block is read, so a
// piece never straddles two blocks.
class line_source {
  public:
    static constexpr std::size_t piece_limit = 79;
    static constexpr std::size_t block_size = 16 * 1024;

    explicit line_source(std::FILE* file) noexcept : file_(file) {}
    line_source(const line_source&) = delete;
    line_source& operator=(const line_source&) = delete;

    // The next piece, ending after its line end or after 79 characters, whichever comes
    // first; false at the end of the file. A carriage return directly before a line feed is
    // part of the line end and is not kept, as text-mode reading does on Windows. A read
    // that fails ends the file there: what came before it is still given, nothing after.
    // The piece stays valid until the next call.
    bool next(std::string_view& piece) noexcept;

    // The next piece as `next` gives it, when the bytes at hand hold it without a read: false
    // where `next` would read first, and at the end of the file. A piece given so stays valid,
    // as every piece given since the last read does, until `next` is called again.
    bool next_at_hand(std::string_view& piece) noexcept;

    // Whether the file ended because a read failed rather than at its end.
    bool failed() const noexcept { return failed_; }

  private:
    // A piece takes at most 79 characters and a carriage return folded into its line feed.
    static constexpr std::size_t piece_window = piece_limit + 1;

    // Moves what is left to the front and reads behind it until a whole window is at hand,
    // or the file has ended.
    void refill() noexcept;

    // Cuts the next piece from the bytes at hand; false when none is left.
    bool cut(std::string_view& piece) noexcept;

    std::FILE* file_;
    bool ended_ = false;
    bool failed_ = false;
    std::size_t begin_ = 0; // the first byte not yet given
    std::size_t end_ = 0;   // behind the last byte read
    char block_[block_size];
};

} // namespace rp
