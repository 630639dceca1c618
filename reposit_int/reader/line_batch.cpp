// SPDX-License-Identifier: Apache-2.0
// The lines of a definition file cut into tokens a batch at a time.
#include "reader/line_batch.h"

namespace rp {

bool line_batch::fill(line_source& source) noexcept {
    size_ = 0;
    std::string_view piece;
    if (!source.next(piece))
        return false;
    tokens_[size_++] = tokenize(piece);
    while (size_ < capacity && source.next_at_hand(piece))
        tokens_[size_++] = tokenize(piece);
    return true;
}

} // namespace rp
