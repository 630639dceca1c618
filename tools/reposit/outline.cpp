// SPDX-License-Identifier: Apache-2.0
// The outline of definition files: which definitions their header lines open, in file
// order, and which one is still open when the last file ends.
#include "outline.h"

namespace reposit_tool {

std::string folded_name(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        c = folded_letter(c);
    return key;
}

// The model makes a definition of a header only for a name its kind does not have yet.
void definition_outline::follow(const definition_model& model) {
    const std::vector<model_definition>& made = model.definitions();
    for (std::size_t i = definitions_.size(); i < made.size(); ++i) {
        const model_definition& d = made[i];
        positions_[static_cast<std::size_t>(d.kind)].emplace(folded_name(d.name), i);
        definitions_.push_back(
            {std::string(kind_word(d.kind)), d.name, model.files()[d.at.file].path, d.at.line});
    }
    open_ = model.still_open();
}

std::size_t definition_outline::position_of(definition_kind kind, std::string_view name) const {
    const auto& positions = positions_[static_cast<std::size_t>(kind)];
    const auto found = positions.find(folded_name(name));
    return found == positions.end() ? none : found->second;
}

} // namespace reposit_tool
