// Where a definition file is: the directory an environment variable names, and the list of
// paths already handled.
#pragma once

#include <string>
#include <string_view>

namespace rp {

// The directory variable's value, one trailing separator dropped, a separator and the file
// name; the file name alone when the variable is unset or empty.
std::string definition_path(const char* directory_variable, const char* definition_file);

// True when `path` was handled before (letters compared without regard to case); otherwise
// records it as handled and returns false.
bool already_handled(std::string_view path) noexcept;

} // namespace rp
