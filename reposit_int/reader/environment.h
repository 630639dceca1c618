// The process environment: the value of one variable, as text for the narrow file functions.
#pragma once

#include <string>

namespace rp {

// The variable's value; empty when it is unset or empty. On Windows it is read from the
// process environment itself, not from a C runtime's copy, so a value that the caller set at
// run time (through any C runtime or SetEnvironmentVariable) is seen at once, and it comes in
// the process's ANSI code page.
std::string environment_value(const char* name);

} // namespace rp
