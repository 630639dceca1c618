// The singly linked lists of headers and attributes: append at the tail, find by name.
#pragma once

#include "core/names.h"

#include <string_view>

namespace rp {

template <class Entry> void append_to_list(Entry*& head, Entry* entry) noexcept {
    Entry** link = &head;
    while (*link)
        link = &(*link)->next;
    *link = entry;
}

// Appends `entry` after `tail`, the list's last entry (null when the list is empty); walks
// from the head when `tail` is not the last entry after all.
template <class Entry> void append_after(Entry*& head, Entry* tail, Entry* entry) noexcept {
    if (tail ? tail->next == nullptr : head == nullptr) {
        (tail ? tail->next : head) = entry;
        return;
    }
    append_to_list(head, entry);
}

// The first entry whose name equals `name` without regard to letter case, or null.
template <class Entry> Entry* find_by_name(Entry* head, std::string_view name) noexcept {
    for (Entry* entry = head; entry; entry = entry->next)
        if (same_name(entry->name, name))
            return entry;
    return nullptr;
}

} // namespace rp
