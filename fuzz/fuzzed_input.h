// SPDX-License-Identifier: Apache-2.0
// Decodes a fuzz input into the choices of a call sequence, the way libFuzzer's data provider
// does, so that a saved input means the same calls to the fuzzing and to the replay builds.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace rp_fuzz {

class fuzzed_input {
  public:
    fuzzed_input(const std::uint8_t* data, std::size_t size) : data_(data), remaining_(size) {}

    std::size_t remaining_bytes() const { return remaining_; }

    // An integer in [min, max] made of as many bytes, taken off the end of the input, as the
    // range needs; min once the input is used up.
    template <class Integer> Integer integer_in(Integer min, Integer max) {
        static_assert(std::is_integral_v<Integer> && sizeof(Integer) <= sizeof(std::uint64_t));
        const std::uint64_t range =
            static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min);
        std::uint64_t result = 0;
        for (std::size_t bits = 0;
             bits < sizeof(Integer) * CHAR_BIT && (range >> bits) > 0 && remaining_ > 0;
             bits += CHAR_BIT)
            result = (result << CHAR_BIT) | data_[--remaining_];
        if (range != std::numeric_limits<std::uint64_t>::max())
            result %= range + 1;
        return static_cast<Integer>(static_cast<std::uint64_t>(min) + result);
    }

    template <class Integer> Integer integer() {
        return integer_in(std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max());
    }

    bool boolean() { return (integer<std::uint8_t>() & 1) != 0; }

  private:
    const std::uint8_t* data_;
    std::size_t remaining_;
};

} // namespace rp_fuzz
