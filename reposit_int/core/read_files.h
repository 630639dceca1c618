// SPDX-License-Identifier: Apache-2.0
// The read-file list: every path rp_read has handled, whether or not it opened.
#pragma once

#include <string_view>

namespace rp {

// True when `path` was handled before (letters compared without regard to case).
bool handled_before(std::string_view path) noexcept;

// Records `path` as handled; false, with nothing recorded, when the heap has no room for it.
bool note_handled(std::string_view path) noexcept;

// Empties the list, every path wiped.
void release_read_files() noexcept;

} // namespace rp
