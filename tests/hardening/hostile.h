// SPDX-License-Identifier: Apache-2.0
// What the hostile tests share: reading a definition file, the codes of the messages written,
// and the check that the repository is sound and gives back every block when it closes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rp_hardening {

// Starts the library with a message file in the test's scratch directory.
void start_with_messages();

// Reads `file_name` from the scratch directory, or from tests/hardening/files when
// `from_fixtures`; returns the status.
int read_scratch(const std::string& file_name, std::string_view bytes);
int read_fixture(const std::string& file_name);

// The message codes written since the previous call, in order.
std::vector<int> new_message_codes();

// The repository agrees with its own invariants, and rp_close leaves no block behind.
void expect_sound_and_close();

} // namespace rp_hardening
