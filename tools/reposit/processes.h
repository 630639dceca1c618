// SPDX-License-Identifier: Apache-2.0
// Other processes as the tool's scratch names see them: who this process is, whether one of a
// given id still runs, and the random part that keeps a scratch name apart from every other.
#pragma once

#include <string>

namespace reposit_tool {

// This process's id, as scratch names carry it.
unsigned long own_process();

// Whether a process of that id runs. One this user may not look at counts as running: what it
// left is not this user's to remove.
bool process_runs(unsigned long id);

// A number unlikely to come twice, in decimal: the last part of a scratch name.
std::string random_suffix();

} // namespace reposit_tool
