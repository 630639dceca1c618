// SPDX-License-Identifier: Apache-2.0
// How the dump reads value fields and prints reals, alike on every platform.
#include "dump/numbers.h"

#include <cassert>
#include <charconv>
#include <cstring>

namespace rp::dump {

namespace {
constexpr std::size_t real_width = 10;
constexpr int real_decimals = 4;
} // namespace

// std::to_chars follows the C rules for %e (at least two exponent digits) on its own, so the
// result does not depend on the platform's printf.
real_text::real_text(double value) noexcept {
    const auto [end, error] = std::to_chars(chars_, chars_ + sizeof chars_, value,
                                            std::chars_format::scientific, real_decimals);
    assert(error == std::errc()); // "-1.0000e-308" and "-nan" fit with room to spare
    size_ = error == std::errc() ? static_cast<std::size_t>(end - chars_) : 0;
    if (size_ < real_width) {
        const std::size_t pad = real_width - size_;
        std::memmove(chars_ + pad, chars_, size_);
        std::memset(chars_, ' ', pad);
        size_ = real_width;
    }
}

} // namespace rp::dump
