// SPDX-License-Identifier: Apache-2.0
// How the dump reads value fields and prints reals, alike on every platform.
#pragma once

#include "core/numbers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rp::dump {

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
