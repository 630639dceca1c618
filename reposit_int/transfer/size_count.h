// SPDX-License-Identifier: Apache-2.0
// Size information: how long the six transfer arrays of an instance and an access must be.
#pragma once

namespace rp {

// Sets the six counts, 0 when the lookup fails. Writes `*status` only on failure, so a
// caller clears it first.
void size_count(const char* instance_name, const char* access_name, int* n_ints, int* n_int_counts,
                int* n_reals, int* n_real_counts, int* n_chars, int* n_char_counts,
                int* status) noexcept;

} // namespace rp
