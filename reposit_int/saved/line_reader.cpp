// SPDX-License-Identifier: Apache-2.0
// The lines of a saved file, one at a time, of any length.
#include "saved/line_reader.h"

#include "core/heap.h"

#include <cstring>

namespace rp::saved {

namespace {

// Splits a stream into lines without copying each one: next() searches the buffered bytes for "\n"
// and gives a view into the buffer, calling read_more() when it finds none. read_more() moves the
// bytes not yet given to the front, doubles the buffer if it is still full, and reads behind them.
// Either step can move bytes, so a view is good only until the next call.
constexpr std::size_t first_capacity = std::size_t{1} << 16;

} // namespace

line_reader::~line_reader() {
    heap::release_uncharged(buffer_, capacity_);
}

bool line_reader::read_more() noexcept {
    if (begin_ > 0) {
        std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == capacity_) {
        const std::size_t grown = capacity_ == 0 ? first_capacity : capacity_ * 2;
        auto* const larger = static_cast<char*>(heap::obtain_uncharged(grown));
        if (!larger || grown < capacity_) {
            heap::release_uncharged(larger, grown);
            no_memory_ = true;
            return false;
        }
        if (end_ > 0)
            std::memcpy(larger, buffer_, end_);
        heap::release_uncharged(buffer_, capacity_);
        buffer_ = larger;
        capacity_ = grown;
    }
    const std::size_t got = std::fread(buffer_ + end_, 1, capacity_ - end_, file_);
    end_ += got;
    if (got == 0)
        at_end_ = true;
    return got > 0;
}

line_reader::result line_reader::next(std::string_view& line, bool& terminated) noexcept {
    for (;;) {
        const char* const from = buffer_ + begin_ + scanned_;
        const auto* const feed = static_cast<const char*>(
            end_ > begin_ + scanned_ ? std::memchr(from, '\n', end_ - begin_ - scanned_) : nullptr);
        if (feed) {
            std::size_t length = static_cast<std::size_t>(feed - (buffer_ + begin_));
            line = std::string_view(buffer_ + begin_, length);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            begin_ += length + 1;
            scanned_ = 0;
            terminated = true;
            ++number_;
            return result::line;
        }
        // Counted from begin_, so it still holds after read_more() moves the bytes: a line that
        // fills the first 65536 bytes is searched on from byte 65536, not from its start.
        scanned_ = end_ - begin_;
        if (!at_end_ && read_more())
            continue;
        if (no_memory_)
            return result::no_memory;
        // Asked before the remaining bytes are given as a line, so that a tail cut by a read error
        // does not pass for an unterminated last line.
        if (std::ferror(file_))
            return result::failed;
        if (begin_ == end_)
            return result::end;
        line = std::string_view(buffer_ + begin_, end_ - begin_);
        begin_ = end_;
        scanned_ = 0;
        terminated = false;
        ++number_;
        return result::line;
    }
}

} // namespace rp::saved
