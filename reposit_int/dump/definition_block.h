// One definition of the dump: head, object tree, end line and memory line.
#pragma once

#include "core/records.h"

#include <cstdint>
#include <cstdio>

namespace rp::dump {

// The format texts that tell the three kinds of definition apart.
struct kind_texts {
    const char* head;   // "Template %s\n"
    const char* end;    // "EndTemplate\n"
    const char* memory; // "\nMemory used for Template \"%s\"", followed by " = %d\n"
};

inline constexpr kind_texts template_texts{"Template %s\n", "EndTemplate\n",
                                           "\nMemory used for Template \"%s\""};
inline constexpr kind_texts access_texts{"Access %s\n", "EndAccess\n",
                                         "\nMemory used for Access \"%s\""};
inline constexpr kind_texts instance_texts{"Instance %s\n", "EndInstance\n",
                                           "\nMemory used for Instance \"%s\""};

// Writes one definition block, values only when `with_values`.
void write_definition(std::FILE* file, const kind_texts& texts, const char* name,
                      const rp_object* root, std::int32_t counter, bool with_values) noexcept;

} // namespace rp::dump
