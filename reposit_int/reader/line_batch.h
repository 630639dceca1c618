// SPDX-License-Identifier: Apache-2.0
// The lines of a definition file cut into tokens a batch at a time, so that the reader can
// see a few lines ahead of the one it applies.
#pragma once

#include "reader/line_source.h"
#include "reader/tokenizer.h"

#include "core/policy.h"

#include <array>
#include <cstddef>
#include <span>

namespace rp {

class line_batch {
  public:
    // The next lines whose bytes are at hand, at least one unless the file has ended; false
    // once it has. Their tokens view into the source's block and stay valid until the next
    // fill.
    bool fill(line_source& source) noexcept;

    std::span<const line_tokens> lines() const noexcept { return {tokens_.data(), size_}; }

  private:
    void cut(std::string_view piece) noexcept;

    // Enough lines to see a few definitions ahead, few enough for a host thread's stack.
    static constexpr std::size_t capacity = 128;
    static_assert(capacity >= 2 * policy::lines_looked_ahead,
                  "most lines of a batch are looked ahead at from within it");

    std::array<line_tokens, capacity> tokens_;
    std::size_t size_ = 0;
};

} // namespace rp
