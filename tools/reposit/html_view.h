// SPDX-License-Identifier: Apache-2.0
// The HTML view of a dump: one self-contained page, its data embedded as JSON.
#pragma once

#include "dump_model.h"

#include <string>
#include <string_view>

namespace reposit_tool {

// The page (view_page.html, embedded at build time), with one slot for the data.
extern const std::string_view view_page;

// The page with the dump's JSON form in its data element. The JSON escapes every <, > and &,
// so no name or value can end the element or start markup.
std::string write_view(const dump_model& model, std::string_view source);

} // namespace reposit_tool
