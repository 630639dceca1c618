// SPDX-License-Identifier: Apache-2.0
// Reads a definition file in pieces of at most 79 characters, the line end included.
#include "reader/line_source.h"

#include <cstring>

namespace rp {

// After a failure the stream is never read again: a retry that succeeded would give the
// lines behind a gap as if they followed on.
void line_source::refill() noexcept {
    const std::size_t left = end_ - begin_;
    std::memmove(block_, block_ + begin_, left);
    begin_ = 0;
    end_ = left;
    while (!ended_ && end_ - begin_ < piece_window) {
        const std::size_t got = std::fread(block_ + end_, 1, block_size - end_, file_);
        end_ += got;
        if (got == 0 || std::feof(file_) || std::ferror(file_)) {
            ended_ = true;
            failed_ = std::ferror(file_) != 0;
        }
    }
}

bool line_source::next(std::string_view& piece) noexcept {
    if (end_ - begin_ < piece_window)
        refill();
    return cut(piece);
}

bool line_source::next_at_hand(std::string_view& piece) noexcept {
    if (!ended_ && end_ - begin_ < piece_window)
        return false;
    return cut(piece);
}

bool line_source::cut(std::string_view& piece) noexcept {
    char* const start = block_ + begin_;
    const std::size_t available = end_ - begin_;
    if (available == 0)
        return false;
    const std::size_t window = available < piece_window ? available : piece_window;
    auto* const line_feed = static_cast<char*>(std::memchr(start, '\n', window));
    std::size_t length = window < piece_limit ? window : piece_limit;
    std::size_t taken = length;
    if (line_feed) {
        const auto at = static_cast<std::size_t>(line_feed - start);
        if (at > 0 && start[at - 1] == '\r') {
            // CR LF is one character, the line end: the piece keeps a line feed in its place.
            start[at - 1] = '\n';
            length = at;
            taken = at + 1;
        } else if (at < piece_limit) {
            length = at + 1;
            taken = length;
        }
    }
    piece = std::string_view(start, length);
    begin_ += taken;
    return true;
}

} // namespace rp
