// How the dump reads value fields and prints reals, alike on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace rp::dump {

// The value field truncated toward zero to 32 bits. A NaN reads as 0 and a value beyond the
// 32-bit range as the nearer end of it, so no out-of-range conversion ever happens.
constexpr std::int32_t truncate_to_int32(double value) noexcept {
    using limits = std::numeric_limits<std::int32_t>;
    if (value != value)
        return 0;
    if (value >= -static_cast<double>(limits::min())) // 2^31
        return limits::max();
    if (value <= static_cast<double>(limits::min()) - 1.0)
        return limits::min();
    return static_cast<std::int32_t>(value);
}

// A real as "%10.4e" prints it, with an exponent of at least two digits whatever the C
// runtime does: "1.0000e+35", "-2.5000e-07", "       nan".
class real_text {
  public:
    explicit real_text(double value) noexcept;
    std::string_view view() const noexcept { return {chars_, size_}; }

  private:
    char chars_[24];
    std::size_t size_;
};

} // namespace rp::dump
