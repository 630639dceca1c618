// SPDX-License-Identifier: Apache-2.0
// One definition of the dump: head, object tree, end line and memory line.
#pragma once

#include "core/records.h"

#include <cstdint>
#include <cstdio>

namespace rp::dump {

// The words that tell the three kinds of definition apart: the head line is the kind word and
// the name, the memory line "Memory used for <kind> "<name>" = <counter>".
struct kind_texts {
    const char* kind; // "Template"
    const char* end;  // "EndTemplate\n"
};

inline constexpr kind_texts template_texts{"Template", "EndTemplate\n"};
inline constexpr kind_texts access_texts{"Access", "EndAccess\n"};
inline constexpr kind_texts instance_texts{"Instance", "EndInstance\n"};

// Writes one definition block, values only when `with_values`.
void write_definition(std::FILE* file, const kind_texts& texts, const char* name,
                      const rp_object* root, std::int32_t counter, bool with_values) noexcept;

} // namespace rp::dump
