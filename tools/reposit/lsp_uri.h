// SPDX-License-Identifier: Apache-2.0
// file:// URIs and paths, with the percent escapes of the bytes a path may hold, and the
// columns of a line as the client counts them.
#pragma once

#include <string>
#include <string_view>

namespace reposit_tool {

std::string path_of_uri(std::string_view uri);
std::string uri_of_path(const std::string& path);

// Columns as the client counts them: bytes with UTF-8, else UTF-16 code units.
long to_client_column(std::string_view line, long byte, bool utf8);
long from_client_column(std::string_view line, long units, bool utf8);

// The path made absolute, with its links and dot folders resolved where they exist.
std::string normal_path(const std::string& path);

} // namespace reposit_tool
