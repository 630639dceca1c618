// SPDX-License-Identifier: Apache-2.0
// reposit list: one line per definition read, from the outline and the repository dump.
#include "listing.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace reposit_tool {

namespace {

// What the dump shows of one definition.
struct dumped_definition {
    definition_kind kind;
    std::string name, root;
    std::string memory;
};

constexpr std::string_view memory_line = "Memory used for ";

// The definitions of a dump in its order: templates, accesses, instances. A head line
// starts in column 1, a root object line after one space.
std::vector<dumped_definition> dumped_definitions(std::string_view dump) {
    std::vector<dumped_definition> found;
    while (!dump.empty()) {
        const std::size_t end = dump.find('\n');
        const std::string_view line = dump.substr(0, end);
        dump.remove_prefix(end == std::string_view::npos ? dump.size() : end + 1);
        for (const definition_kind kind :
             {definition_kind::template_, definition_kind::access, definition_kind::instance}) {
            const std::string_view word = kind_word(kind);
            if (line.starts_with(word) && line.substr(word.size()).starts_with(' '))
                found.push_back({kind, std::string(line.substr(word.size() + 1)), {}, {}});
        }
        if (found.empty())
            continue;
        dumped_definition& last = found.back();
        if (line.starts_with(" Object ") && last.root.empty())
            last.root = line.substr(8);
        else if (line.starts_with(memory_line) && line.rfind(" = ") != std::string_view::npos)
            last.memory = line.substr(line.rfind(" = ") + 3);
    }
    return found;
}

} // namespace

std::string definition_list(std::string_view dump, const definition_outline& outline) {
    const std::vector<dumped_definition> definitions = dumped_definitions(dump);
    // The template whose root object is a definition's root: the one it is bound to.
    std::unordered_map<std::string, std::string_view> template_with_root;
    for (const dumped_definition& t : definitions)
        if (t.kind == definition_kind::template_ && !t.root.empty())
            template_with_root.try_emplace(folded_name(t.root), t.name);

    // In the outline's order, those it lacks (at none) last. One lookup each.
    std::vector<std::pair<std::size_t, const dumped_definition*>> ordered;
    for (const dumped_definition& d : definitions)
        ordered.emplace_back(outline.position_of(d.kind, d.name), &d);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string list;
    for (const auto& [position, d] : ordered) {
        list.append(kind_word(d->kind)).append(" ").append(d->name);
        if (d->kind == definition_kind::template_) {
            list.append(" root ").append(d->root.empty() ? "-" : d->root);
        } else {
            const auto bound = d->root.empty() ? template_with_root.end()
                                               : template_with_root.find(folded_name(d->root));
            list.append(" template ");
            list.append(bound == template_with_root.end() ? "-" : bound->second);
        }
        list.append(" memory ").append(d->memory).append("\n");
    }
    return list;
}

} // namespace reposit_tool
