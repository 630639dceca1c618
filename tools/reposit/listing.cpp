// SPDX-License-Identifier: Apache-2.0
// reposit list: one line per definition read, from the outline and the repository dump.
#include "listing.h"

#include <algorithm>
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

// Where the outline has the definition; definitions it lacks come last.
std::size_t file_position(const dumped_definition& d, const definition_outline& outline) {
    const std::vector<definition_header>& headers = outline.definitions();
    for (std::size_t i = 0; i < headers.size(); ++i)
        if (headers[i].kind == d.kind && same_name(headers[i].name, d.name))
            return i;
    return headers.size();
}

// The template whose root object is the definition's root: the one it is bound to.
std::string template_of(const dumped_definition& d,
                        const std::vector<dumped_definition>& definitions) {
    for (const dumped_definition& t : definitions)
        if (t.kind == "Template" && !d.root.empty() && same_name(t.root, d.root))
            return t.name;
    return "-";
}

} // namespace

std::string definition_list(std::string_view dump, const definition_outline& outline) {
    std::vector<dumped_definition> definitions = dumped_definitions(dump);
    std::vector<std::pair<std::size_t, const dumped_definition*>> ordered;
    for (const dumped_definition& d : definitions)
        ordered.emplace_back(file_position(d, outline), &d);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string list;
    for (const auto& [position, d] : ordered) {
        const bool is_template = d->kind == "Template";
        list.append(d->kind).append(" ").append(d->name);
        list.append(is_template ? " root " : " template ");
        list.append(is_template ? (d->root.empty() ? "-" : d->root) : template_of(*d, definitions));
        list.append(" memory ").append(d->memory).append("\n");
    }
    return list;
}

} // namespace reposit_tool
