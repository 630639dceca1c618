// SPDX-License-Identifier: Apache-2.0
// A scratch directory of the running test, so tests in parallel never share files.
#pragma once

#include <string>

namespace rp_test {

// Created on first use under the current directory, named after the running test, emptied
// of earlier runs' files. Paths inside it use "/" (accepted on every platform).
const std::string& scratch_dir();
std::string scratch_path(const std::string& file_name);

} // namespace rp_test
