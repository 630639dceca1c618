// SPDX-License-Identifier: Apache-2.0
// reposit lsp: a language server for definition files on standard input and output.
#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace reposit_tool {

// The name of the file that lists a model's definition files, in the order they are read.
inline constexpr const char* model_file_name = "reposit.model";

// Serves one client until it sends exit or its input ends. `program` is this tool, run
// again for every check. The exit status: 0 after shutdown then exit, 1 otherwise.
int run_language_server(std::istream& in, std::ostream& out, const std::string& program);

} // namespace reposit_tool
