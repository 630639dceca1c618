// SPDX-License-Identifier: Apache-2.0
// The reposit tool from its command line to its exit status.
#pragma once

namespace reposit_tool {

// Runs the command that the arguments name. It never ends the process otherwise: memory
// running out is "reposit: out of memory" and exit 2, and whatever the command printed on
// standard output is checked, a failed write being "reposit: cannot write standard output"
// and exit 2.
int run(int argc, char** argv) noexcept;

} // namespace reposit_tool
