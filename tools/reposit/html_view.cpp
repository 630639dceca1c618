// SPDX-License-Identifier: Apache-2.0
// The HTML view of a dump: one self-contained page, its data embedded as JSON.
#include "html_view.h"

#include "json_writer.h"

namespace reposit_tool {

std::string write_view(const dump_model& model, std::string_view source) {
    constexpr std::string_view slot = "@DUMP_JSON@";
    // The page adds up the subtrees itself: the figures it embeds are what it must parse.
    const std::string json = write_json(model, source, object_figures::own);
    const std::size_t at = view_page.find(slot);
    std::string page;
    page.reserve(view_page.size() + json.size());
    page.append(view_page.substr(0, at)).append(json).append(view_page.substr(at + slot.size()));
    return page;
}

} // namespace reposit_tool
