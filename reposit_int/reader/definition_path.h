// SPDX-License-Identifier: Apache-2.0
// Where a definition file is: the directory an environment variable names and the file name.
#pragma once

#include "core/heap.h"

namespace rp {

// The directory variable's value, one trailing separator dropped, a separator and the file
// name; the file name alone when the variable is unset or empty. No text when the heap
// cannot hold it.
heap::scratch_text definition_path(const char* directory_variable,
                                   const char* definition_file) noexcept;

} // namespace rp
