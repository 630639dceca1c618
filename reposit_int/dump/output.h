// SPDX-License-Identifier: Apache-2.0
// Small pieces of dump output shared by the tree and attribute lines.
#pragma once

#include <cstdio>

namespace rp::dump {

// Writes `count` spaces; nothing when `count` is 0 or less.
inline void write_spaces(std::FILE* file, int count) noexcept {
    if (count > 0)
        std::fprintf(file, "%*s", count, "");
}

} // namespace rp::dump
