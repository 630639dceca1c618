// SPDX-License-Identifier: Apache-2.0
// The lines of a definition file cut into tokens a batch at a time.
#include "reader/line_batch.h"

#include <new>

namespace rp {

// Each line's tokens are made in their place in the batch: a copy through a temporary reads
// back the fields just written, a stall at every line.
void line_batch::cut(std::string_view piece) noexcept {
    ::new (static_cast<void*>(&tokens_[size_++])) line_tokens(tokenize(piece));
}

bool line_batch::fill(line_source& source) noexcept {
    size_ = 0;
    std::string_view piece;
    if (!source.next(piece))
        return false;
    cut(piece);
    while (size_ < capacity && source.next_at_hand(piece))
        cut(piece);
    return true;
}

} // namespace rp
