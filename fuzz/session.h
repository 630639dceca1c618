// SPDX-License-Identifier: Apache-2.0
// What both fuzz harnesses share: a scratch directory for definition files and the checks
// that end the process (so libFuzzer reports the input) when the repository is broken.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rp_fuzz {

// The environment variable that names the scratch directory to rp_read.
inline constexpr const char* directory_variable = "RP_FUZZ_DEFS";

// The file that discards what is written to it, for the message file and the dumps.
#ifdef _WIN32
inline constexpr const char* null_device = "NUL";
#else
inline constexpr const char* null_device = "/dev/null";
#endif

// Creates the scratch directory once per process, sets the directory variable and starts
// the library with a message file that discards what it is given, so every message is
// still formatted and written.
void start_session();

// Writes `bytes` as the definition file `file_name` of the scratch directory.
void write_definition(const std::string& file_name, std::string_view bytes);

// The path of `file_name` in the scratch directory.
std::string scratch_path(const std::string& file_name);

// Aborts, after printing `what`, unless `holds`.
void require(bool holds, std::string_view what);

// Aborts with every problem of the repository's consistency check, if there is any.
void require_consistent(std::string_view after);

} // namespace rp_fuzz
