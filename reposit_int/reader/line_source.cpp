// SPDX-License-Identifier: Apache-2.0
// Reads a definition file in pieces of at most 79 characters, the line end included.
#include "reader/line_source.h"

namespace rp {

// After a failure the stream is never read again: a retry that succeeded would give the
// lines behind a gap as if they followed on.
int line_source::read_char() noexcept {
    if (failed_)
        return EOF;
    const int c = std::getc(file_);
    if (c == EOF && std::ferror(file_))
        failed_ = true;
    return c;
}

bool line_source::next(std::string_view& piece) noexcept {
    std::size_t length = 0;
    while (length < piece_limit) {
        int c = read_char();
        if (c == EOF)
            break;
        if (c == '\r') {
            const int following = read_char();
            if (following == '\n')
                c = '\n';
            else if (following != EOF)
                std::ungetc(following, file_);
        }
        buffer_[length++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    piece = std::string_view(buffer_, length);
    return length > 0;
}

} // namespace rp
