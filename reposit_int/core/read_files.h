// The read-file list: every path rp_read has handled, whether or not it opened.
#pragma once

#include <string_view>

namespace rp {

// True when `path` was handled before (letters compared without regard to case); otherwise
// records it as handled and returns false.
bool already_handled(std::string_view path) noexcept;

// Empties the list, every path wiped.
void release_read_files() noexcept;

} // namespace rp
