// SPDX-License-Identifier: Apache-2.0
// One attribute of the dump: type keyword, padded name and, for instances, its value.
#pragma once

#include "core/records.h"

#include <cstdio>

namespace rp::dump {

// The line (or, for strings and arrays with values, the lines) of `attribute`, belonging to
// an object at `depth`.
void write_attribute_line(std::FILE* file, const rp_attribute& attribute, int depth,
                          bool with_values) noexcept;

} // namespace rp::dump
