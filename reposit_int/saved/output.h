// SPDX-License-Identifier: Apache-2.0
// The saved file's bytes on their way out: a buffer of their own, so that a line is put
// piece by piece without a formatted write per value, and every failing write is noted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace rp::saved {

class output {
  public:
    explicit output(std::FILE* file) noexcept : file_(file) {}
    output(const output&) = delete;
    output& operator=(const output&) = delete;

    void put(std::string_view text) noexcept;
    void put(char c) noexcept {
        if (used_ == sizeof buffer_)
            flush();
        buffer_[used_++] = c;
    }
    void put_spaces(int count) noexcept;
    void put_real(double value) noexcept;
    void put_integer(std::int64_t value) noexcept;
    // A name bare where it can stand so, else quoted (see text.h).
    void put_name(std::string_view name) noexcept;
    // Any bytes between quotes, each that cannot stand for itself escaped.
    void put_quoted(std::string_view bytes) noexcept;

    // Hands the rest to the stream; false when any write failed.
    bool finish() noexcept;

  private:
    void flush() noexcept;

    std::FILE* file_;
    std::size_t used_ = 0;
    bool failed_ = false;
    char buffer_[8192];
};

} // namespace rp::saved
