// SPDX-License-Identifier: Apache-2.0
// The side indexes of the lists: each definition list by name with every header's
// predecessor, the templates by root name, and the paths rp_read has handled.
#pragma once

#include "core/records.h"
#include "core/state.h"
#include "index/index_keys.h"

#include <algorithm>

namespace rp::index {

// The lists by name and by root are probed mostly for names they do not hold yet (a file's
// new definitions), all over tables as large as the lists: their tags answer those probes.
template <class Entry, class Named> struct tagged_hash_key : stored_hash_key<Entry, Named> {
    static constexpr bool tagged = true;
};

template <class Header> struct header_entry {
    Header* header;
    Header* previous;   // the header in front of it, null for the head
    std::uint64_t hash; // of the header's folded name
};

template <class Header> struct header_named {
    static Header* record(const header_entry<Header>& e) noexcept { return e.header; }
    static const char* name(const Header* h) noexcept { return h->name; }
};

// One definition list: its tail and its entries by name, each with its predecessor. Names
// are unique per list (the creators refuse duplicates); a duplicate turns the list's
// lookups off.
template <class Header> struct header_list {
    Header* tail = nullptr;
    flat_table<tagged_hash_key<header_entry<Header>, header_named<Header>>> by_name;
    bool unique = true;

    bool note(Header* header) noexcept {
        const header_entry<Header>* const stored =
            by_name.insert({header, tail, name_hash(as_name(header->name))});
        if (!stored)
            return false;
        if (stored->header != header)
            unique = false;
        tail = header;
        return true;
    }

    void forget(const Header* header) noexcept {
        const hashed_name own_name(header->name);
        header_entry<Header>* const own = by_name.find(own_name);
        if (!own || own->header != header) { // a duplicate name: its predecessor is not known
            if (tail == header)
                tail = nullptr;
            return;
        }
        Header* const before = own->previous;
        by_name.erase(own_name);
        if (header->next)
            if (header_entry<Header>* const after = by_name.find(hashed_name(header->next->name));
                after && after->header == header->next)
                after->previous = before;
        if (tail == header)
            tail = before;
    }
};

// --- Templates by root name ---

struct root_entry {
    rp_template* header;
    std::uint64_t hash; // of its root object's folded name
};

struct root_named {
    static rp_template* record(const root_entry& e) noexcept { return e.header; }
    static const char* name(const rp_template* t) noexcept { return t->root->name; }
};

inline bool earlier_in_list(const rp_template* a, const rp_template* b) noexcept {
    for (const rp_template* t = state.templates; t; t = t->next)
        if (t == a || t == b)
            return t == a;
    return false;
}

// A template's root is set after its header is noted, so templates wait in `rootless` until
// a lookup finds them with a root. Two templates with one root name keep the earlier in list
// order.
struct root_index {
    flat_table<tagged_hash_key<root_entry, root_named>> by_root;
    flat_list<rp_template*> rootless; // in list order
    bool shared_root_seen = false;
    bool reliable = true; // false once a template whose root name is shared was released

    bool note(rp_template* header) noexcept { return rootless.push_back(header); }

    void forget(const rp_template* header) noexcept {
        rp_template** const kept = std::remove(rootless.begin(), rootless.end(), header);
        rootless.truncate(static_cast<std::size_t>(kept - rootless.begin()));
        if (!header->root)
            return;
        const hashed_name root_name(header->root->name);
        const root_entry* const named = by_root.find(root_name);
        if (named && named->header == header) {
            by_root.erase(root_name);
            if (shared_root_seen) // the next template of that root name is not at hand
                reliable = false;
        }
    }

    bool catch_up() noexcept {
        rp_template** kept = rootless.begin();
        bool ok = true;
        for (rp_template* header : rootless) {
            if (!header->root || !ok) {
                *kept++ = header;
                continue;
            }
            root_entry* const stored =
                by_root.insert({header, name_hash(as_name(header->root->name))});
            if (!stored) {
                ok = false;
                *kept++ = header;
                continue;
            }
            if (stored->header != header) {
                shared_root_seen = true;
                if (earlier_in_list(header, stored->header))
                    stored->header = header;
            }
        }
        rootless.truncate(static_cast<std::size_t>(kept - rootless.begin()));
        return ok;
    }
};

// --- The read-file list ---

struct path_named {
    static rp_read_file* record(rp_read_file* const& e) noexcept { return e; }
    static const char* name(const rp_read_file* e) noexcept { return e->path; }
};

} // namespace rp::index
