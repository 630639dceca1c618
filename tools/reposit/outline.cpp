// SPDX-License-Identifier: Apache-2.0
// The outline of definition files: which definitions their header lines open, in file
// order, and which one is still open when the last file ends.
#include "outline.h"

#include "definition_model.h"

namespace reposit_tool {

std::string folded_name(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        c = folded_letter(c);
    return key;
}

void definition_outline::follow(const source_file& file) {
    for (std::size_t n = 0; n < file.pieces.size(); ++n) {
        const piece_tokens tokens = tokens_of(file.pieces[n]);
        const std::optional<definition_kind> kind = kind_named(tokens.class_token.text);
        if (kind && class_of(tokens.class_token.text) == line_class::header)
            on_header(*kind, tokens.name.text, file.path, static_cast<long>(n + 1));
        else if (kind) // an end line
            open_ = static_cast<std::size_t>(-1);
    }
}

// A header without a name, or with a name its kind already has, is skipped and leaves
// an open definition open; any other closes the open one and opens its own.
void definition_outline::on_header(definition_kind kind, std::string_view name,
                                   const std::string& path, long line) {
    if (name.empty() || !positions_[static_cast<std::size_t>(kind)]
                             .try_emplace(folded_name(name), definitions_.size())
                             .second)
        return;
    open_ = definitions_.size();
    definitions_.push_back({std::string(kind_word(kind)), std::string(name), path, line});
}

std::size_t definition_outline::position_of(definition_kind kind, std::string_view name) const {
    const auto& positions = positions_[static_cast<std::size_t>(kind)];
    const auto found = positions.find(folded_name(name));
    return found == positions.end() ? none : found->second;
}

} // namespace reposit_tool
