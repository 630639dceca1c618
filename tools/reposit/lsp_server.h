// SPDX-License-Identifier: Apache-2.0
// reposit lsp: a language server for definition files on standard input and output.
#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace reposit_tool {

// Serves one client until it sends exit, its input ends or a stop signal comes. `program` is
// this tool, run again for every check, beside the reading of the client's messages. The
// exit status: 0 after shutdown then exit, 128 plus the signal's number after a stop signal,
// 1 otherwise. `in` is read on a thread of its own, which the exit may leave reading: it
// must live as long as the process, as standard input does.
int run_language_server(std::istream& in, std::ostream& out, const std::string& program);

} // namespace reposit_tool
