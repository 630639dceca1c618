// SPDX-License-Identifier: Apache-2.0
// The text of a saved file: the format line, one block per instance with a line per object
// and per attribute, and the last line that counts them.
#pragma once

#include "core/records.h"
#include "saved/output.h"

namespace rp::saved {

// Writes the whole file: `only`, or every instance in list order when it is null.
void write_saved(output& out, const rp_instance* only) noexcept;

} // namespace rp::saved
