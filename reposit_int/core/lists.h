// SPDX-License-Identifier: Apache-2.0
// The singly linked lists of headers and attributes: append at the tail, find by name.
#pragma once

#include "core/names.h"

#include <string_view>

namespace rp {

// The list's last entry, null when it is empty: `tail` when nothing follows it, else found by
// walking from the head.
template <class Entry> Entry* last_entry(Entry* head, Entry* tail) noexcept {
    if (tail && !tail->next)
        return tail;
    for (tail = head; tail && tail->next; tail = tail->next) {
    }
    return tail;
}

// Appends `entry` after `tail`, the list's last entry (null when the list is empty); walks
// from the head when `tail` is not the last entry after all.
template <class Entry> void append_after(Entry*& head, Entry* tail, Entry* entry) noexcept {
    Entry* const last = last_entry(head, tail);
    (last ? last->next : head) = entry;
}

// The first entry whose name equals `name` without regard to letter case, or null.
template <class Entry> Entry* find_by_name(Entry* head, std::string_view name) noexcept {
    for (Entry* entry = head; entry; entry = entry->next)
        if (same_name(entry->name, name))
            return entry;
    return nullptr;
}

// The first template, in list order, whose root object's name equals `root_name` without
// regard to letter case, or null.
template <class Template>
Template* find_by_root_name(Template* head, std::string_view root_name) noexcept {
    for (Template* templ = head; templ; templ = templ->next)
        if (templ->root && same_name(templ->root->name, root_name))
            return templ;
    return nullptr;
}

} // namespace rp
