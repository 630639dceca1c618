// SPDX-License-Identifier: Apache-2.0
// The picture of a dump file that the reposit tool reads, writes back, converts and compares.
#include "dump_model.h"

#include "text_escapes.h"

#include <unordered_map>

namespace reposit_tool {

namespace {

// Unlike the switches, these lists get no compiler check: a kind or type left out here would
// simply not be recognised when read.
constexpr definition_kind all_kinds[] = {definition_kind::template_definition,
                                         definition_kind::access, definition_kind::instance};
constexpr value_type all_types[] = {value_type::integer,  value_type::enumeration,
                                    value_type::real,     value_type::string,
                                    value_type::intarray, value_type::realarray};

// Inverts kind_word or type_word by trying each key, so the spellings stay in one place. On
// failure `key` is left untouched.
template <class Key, std::size_t N, class Word>
bool key_of(const Key (&keys)[N], Word word_of, std::string_view word, Key& key) {
    for (const Key k : keys)
        if (word_of(k) == word) {
            key = k;
            return true;
        }
    return false;
}

// The siblings of one open object seen so far, by name (names are interned, so the address
// of the text tells the name).
struct open_object {
    // Counts from the start of the model's objects, not of the tree.
    std::uint32_t index;
    std::unordered_map<const char*, std::uint32_t> seen;
};

// One pass over the preorder, with `open` holding the path from the root to the latest object.
// With base 10 and depths 0, 1, 2, 1, object 13 closes 12 and 11 with end 13 and gets parent 10;
// the last call ends 10 and 13 at 14.
void link_tree(std::span<dump_object> tree, std::uint32_t base) {
    std::vector<open_object> open;
    auto close_down_to = [&](std::size_t depth, std::uint32_t end) {
        while (open.size() > depth) {
            tree[open.back().index - base].end = end;
            open.pop_back();
        }
    };
    for (std::uint32_t i = 0; i < tree.size(); ++i) {
        dump_object& object = tree[i];
        // Leaves just the ancestors open, so the back is the parent, provided no depth exceeds the
        // one before by more than one.
        close_down_to(object.depth, base + i);
        if (!open.empty()) {
            object.parent = open.back().index;
            // A new name starts at zero, so its first sibling gets 1. Names that didn't come from
            // `keep` would count apart even with equal text.
            object.position = ++open.back().seen[object.name.data()];
        }
        open.push_back({base + i, {}});
    }
    // No later object closes those still open, so they end with the tree.
    close_down_to(0, base + static_cast<std::uint32_t>(tree.size()));
}

} // namespace

std::string_view dump_model::keep(std::string_view name) {
    if (const auto found = index_.find(name); found != index_.end())
        return *found;
    const std::string_view kept = names_.emplace_back(name);
    // The index must hold the view of the stored copy, since the caller's text may not outlive the
    // call.
    index_.insert(kept);
    return kept;
}

void link_objects(dump_model& model) {
    for (const dump_definition& d : model.definitions)
        link_tree(std::span(model.objects).subspan(d.first_object, d.object_count), d.first_object);
}

bool kind_of_word(std::string_view word, definition_kind& kind) {
    return key_of(all_kinds, kind_word, word, kind);
}
bool type_of_word(std::string_view word, value_type& type) {
    return key_of(all_types, type_word, word, type);
}

std::string object_path(const dump_model& model, const dump_definition& definition,
                        std::uint32_t object) {
    std::vector<std::uint32_t> chain;
    // Follows the parents up to the root, so link_objects must have run first; the loop below
    // reverses the chain.
    for (std::uint32_t at = object; at != no_parent; at = model.objects[at].parent)
        chain.push_back(at);
    std::string path(kind_word(definition.kind));
    path += ' ';
    append_visible(path, definition.name);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const dump_object& o = model.objects[*it];
        path += '/';
        append_visible(path, o.name);
        if (o.parent != no_parent)
            path.append("[").append(std::to_string(o.position)).append("]");
    }
    return path;
}

} // namespace reposit_tool
