// SPDX-License-Identifier: Apache-2.0
// The saved file's bytes on their way out, with every failing write noted.
#include "saved/output.h"

#include "saved/text.h"

#include <cstring>

namespace rp::saved {

// Gathers small pieces in a fixed buffer and hands them to the stream whenever it is full. The
// buffer is emptied even after a short write, so the puts carry on and failed_ keeps the failure
// until finish() reports it. finish() has to come last, as nothing else writes out a partly filled
// buffer.
void output::flush() noexcept {
    if (used_ > 0 && std::fwrite(buffer_, 1, used_, file_) != used_)
        failed_ = true;
    used_ = 0;
}

void output::put(std::string_view text) noexcept {
    while (!text.empty()) {
        if (used_ == sizeof buffer_)
            flush();
        // Text longer than the room left goes in parts: 10000 bytes put into an empty buffer are
        // copied as 8192, then 1808 after a flush.
        const std::size_t part = std::min(text.size(), sizeof buffer_ - used_);
        std::memcpy(buffer_ + used_, text.data(), part);
        used_ += part;
        text.remove_prefix(part);
    }
}

void output::put_spaces(int count) noexcept {
    for (int i = 0; i < count; ++i)
        put(' ');
}

void output::put_real(double value) noexcept {
    char digits[number_room];
    put({digits, format_real(digits, value)});
}

void output::put_integer(std::int64_t value) noexcept {
    char digits[number_room];
    put({digits, format_integer(digits, value)});
}

void output::put_name(std::string_view name) noexcept {
    if (is_bare_name(name))
        put(name);
    else
        put_quoted(name);
}

void output::put_quoted(std::string_view bytes) noexcept {
    put('"');
    for (const char c : bytes) {
        // Unsigned, so that a byte of 0x80 or above gives digit indexes from 0 to 15: 0x80 gives 8
        // and 0.
        const auto byte = static_cast<unsigned char>(c);
        if (stands_for_itself(byte)) {
            put(c);
        } else if (c == '"' || c == '\\') {
            put('\\');
            put(c);
        } else {
            put('\\');
            put('x');
            put(hex_digits[byte >> 4]);
            put(hex_digits[byte & 0xf]);
        }
    }
    put('"');
}

bool output::finish() noexcept {
    flush();
    return !failed_ && std::fflush(file_) == 0 && !std::ferror(file_);
}

} // namespace rp::saved
