// SPDX-License-Identifier: Apache-2.0
// reposit list: one line per definition read, from the outline and the repository dump.
#pragma once

#include "outline.h"

#include <string>
#include <string_view>

namespace reposit_tool {

// "Template NAME root ROOT memory N" for templates, "Access NAME template TEMPLATE memory N"
// and the same for instances, one line each in file order; "-" stands for a root or
// template that the definition lacks. `dump` is the dump of all three kinds.
std::string definition_list(std::string_view dump, const definition_outline& outline);

} // namespace reposit_tool
