// SPDX-License-Identifier: Apache-2.0
// The JSON form of a dump (docs/json.md describes it).
#pragma once

#include "dump_model.h"
#include "text_escapes.h"

#include <string>
#include <string_view>

namespace reposit_tool {

inline constexpr std::string_view json_format_name = "reposit dump";
inline constexpr int json_format_version = 1;

// UTF-8 when every name, String value and the source name are UTF-8, else Latin-1.
text_encoding encoding_for(const dump_model& model, std::string_view source = {});

// Which memory figures each object carries (dump_memory.h): none, "memory", or "memory" and
// "subtree_memory".
enum class object_figures { none, own, own_and_subtree };

// The whole dump as one JSON object; `source` names the file it came from.
std::string write_json(const dump_model& model, std::string_view source,
                       object_figures figures = object_figures::none);

// An attribute's member "type" and, with values (instances), "value" and, where the value is
// null, "state".
void append_json_type(std::string& out, const dump_model& model, const dump_attribute& attribute,
                      text_encoding encoding, bool with_values);

} // namespace reposit_tool
