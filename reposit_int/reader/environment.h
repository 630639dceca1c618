// SPDX-License-Identifier: Apache-2.0
// The process environment: the value of one variable, as text for the narrow file functions.
#pragma once

#include "core/heap.h"

namespace rp {

// The variable's value; empty when it is unset or empty, and no text at all when the heap
// cannot hold it. On Windows it is read from the process environment itself, not from a C
// runtime's copy, so a value that the caller set at run time (through any C runtime or
// SetEnvironmentVariable) is seen at once, and it comes in the process's ANSI code page.
heap::scratch_text environment_value(const char* name) noexcept;

} // namespace rp
