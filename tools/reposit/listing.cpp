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
    std::string kind, name, root;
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
        for (const std::string_view kind : {"Template ", "Access ", "Instance "})
            if (line.starts_with(kind))
                found.push_back({std::string(kind.substr(0, kind.size() - 1)),
                                 std::string(line.substr(kind.size())),
                                 {},
                                 {}});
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

// The key of a definition of a kind by name, without regard to the case of A to Z.
std::string kind_and_name(std::string_view kind, std::string_view name) {
    return std::string(kind).append(" ").append(folded_name(name));
}

} // namespace

std::string definition_list(std::string_view dump, const definition_outline& outline) {
    const std::vector<dumped_definition> definitions = dumped_definitions(dump);
    // Where the outline has each definition (those it lacks come last), and the template
    // whose root object is a definition's root: the one it is bound to. One lookup each.
    const std::vector<definition_header>& headers = outline.definitions();
    std::unordered_map<std::string, std::size_t> position_of;
    for (std::size_t i = 0; i < headers.size(); ++i)
        position_of.try_emplace(kind_and_name(headers[i].kind, headers[i].name), i);
    std::unordered_map<std::string, std::string_view> template_with_root;
    for (const dumped_definition& t : definitions)
        if (t.kind == "Template" && !t.root.empty())
            template_with_root.try_emplace(folded_name(t.root), t.name);

    std::vector<std::pair<std::size_t, const dumped_definition*>> ordered;
    for (const dumped_definition& d : definitions) {
        const auto found = position_of.find(kind_and_name(d.kind, d.name));
        ordered.emplace_back(found == position_of.end() ? headers.size() : found->second, &d);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string list;
    for (const auto& [position, d] : ordered) {
        list.append(d->kind).append(" ").append(d->name);
        if (d->kind == "Template") {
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
