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

// The first entry whose name equals `name` without regard to letter case, or null.
template <class Entry> Entry* find_by_name(Entry* head, std::string_view name) noexcept {
    for (Entry* entry = head; entry; entry = entry->next)
        if (same_name(entry->name, name))
            return entry;
    return nullptr;
}

} // namespace rp
