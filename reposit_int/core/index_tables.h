// SPDX-License-Identifier: Apache-2.0
// The side indexes' own records: open-addressing tables over the records' addresses and
// names, and what they keep per list, tree and parent. Only the index code includes this.
#pragma once

#include "core/flat_table.h"
#include "core/heap.h"
#include "core/names.h"
#include "core/records.h"
#include "core/state.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>

namespace rp::index {

// Blocks of the indexes' own records, constructed in place and destroyed before release.
template <class Record> inline Record* make() noexcept {
    void* const block = heap::obtain_for_index(sizeof(Record));
    return block ? new (block) Record() : nullptr;
}

template <class Record> inline void unmake(Record* record) noexcept {
    if (!record)
        return;
    record->~Record();
    heap::release_uncharged(record, sizeof(Record));
}

// FNV-1a over the folded bytes: names equal without regard to letter case hash alike.
inline std::uint64_t name_hash(std::string_view name) noexcept {
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(fold_letter(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

// Tables of records keyed by a name the record itself holds: `Named` gives the record of an
// entry and the name of a record.
template <class Entry, class Named> struct named_key {
    using entry = Entry;
    static auto key_of(const Entry& e) noexcept { return Named::record(e); }
    static std::uint64_t hash(std::string_view name) noexcept { return name_hash(name); }
    template <class Record> static std::uint64_t hash(const Record* record) noexcept {
        return name_hash(as_name(Named::name(record)));
    }
    static bool equal(const Entry& e, std::string_view name) noexcept {
        return same_name(as_name(Named::name(Named::record(e))), name);
    }
    template <class Record> static bool equal(const Entry& e, const Record* record) noexcept {
        return equal(e, as_name(Named::name(record)));
    }
};

// A record with the hash of its folded name, for tables probed for names that mostly differ:
// the stored hash turns those probes away without reading the records' names.
template <class Record> struct hashed_record {
    Record* record;
    std::uint64_t hash;
};

// A name looked for, with its hash.
struct hashed_name {
    std::string_view name;
    std::uint64_t hash;

    explicit hashed_name(std::string_view text) noexcept : name(text), hash(name_hash(text)) {}
};

// Tables of records (objects, attributes) keyed by their own `name` field and its stored hash.
template <class Record> struct hashed_key {
    using entry = hashed_record<Record>;
    static const entry* key_of(const entry& e) noexcept { return e.record ? &e : nullptr; }
    static std::uint64_t hash(const entry* e) noexcept { return e->hash; }
    static std::uint64_t hash(const hashed_name& key) noexcept { return key.hash; }
    static bool equal(const entry& e, const entry* other) noexcept {
        return e.hash == other->hash &&
               same_name(as_name(e.record->name), as_name(other->record->name));
    }
    static bool equal(const entry& e, const hashed_name& key) noexcept {
        return e.hash == key.hash && same_name(as_name(e.record->name), key.name);
    }
};

template <class Record> hashed_record<Record> with_hash(Record* record) noexcept {
    return {record, name_hash(as_name(record->name))};
}

// Tables keyed by an address, held in `Field` of the entry.
template <class Entry, auto Field> struct by_address {
    using entry = Entry;
    static const void* key_of(const Entry& e) noexcept { return e.*Field; }
    static std::uint64_t hash(const void* key) noexcept {
        return reinterpret_cast<std::uintptr_t>(key);
    }
    static bool equal(const Entry& e, const void* key) noexcept { return e.*Field == key; }
};

} // namespace rp::index

#include "core/attribute_tables.h"

namespace rp::index {

// --- Definition lists ---

template <class Header> struct header_entry {
    Header* header;
    Header* previous; // the header in front of it, null for the head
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
    flat_table<named_key<header_entry<Header>, header_named<Header>>> by_name;
    bool unique = true;

    bool note(Header* header) noexcept {
        const header_entry<Header>* const stored = by_name.insert({header, tail});
        if (!stored)
            return false;
        if (stored->header != header)
            unique = false;
        tail = header;
        return true;
    }

    void forget(const Header* header) noexcept {
        header_entry<Header>* const own = by_name.find(header);
        if (!own || own->header != header) { // a duplicate name: its predecessor is not known
            if (tail == header)
                tail = nullptr;
            return;
        }
        Header* const before = own->previous;
        by_name.erase(header);
        if (header->next)
            if (header_entry<Header>* const after = by_name.find(header->next);
                after && after->header == header->next)
                after->previous = before;
        if (tail == header)
            tail = before;
    }
};

// --- Templates by root name ---

struct root_named {
    static rp_template* record(rp_template* const& t) noexcept { return t; }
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
    flat_table<named_key<rp_template*, root_named>> by_root;
    flat_list<rp_template*> rootless; // in list order
    bool shared_root_seen = false;
    bool reliable = true; // false once a template whose root name is shared was released

    bool note(rp_template* header) noexcept { return rootless.push_back(header); }

    void forget(const rp_template* header) noexcept {
        rp_template** const kept = std::remove(rootless.begin(), rootless.end(), header);
        rootless.truncate(static_cast<std::size_t>(kept - rootless.begin()));
        if (!header->root)
            return;
        rp_template* const* const named = by_root.find(header);
        if (named && *named == header) {
            by_root.erase(header);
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
            rp_template** const stored = by_root.insert(header);
            if (!stored) {
                ok = false;
                *kept++ = header;
                continue;
            }
            if (*stored != header) {
                shared_root_seen = true;
                if (earlier_in_list(header, *stored))
                    *stored = header;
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

// --- Objects ---

// The children of an instance object of one kind: a run of siblings, first to last.
struct kind_run {
    std::int32_t ordinal; // of the kind among its template siblings
    rp_object* first;
    rp_object* last;
};

using run_list = flat_list<kind_run>; // by ordinal

// What the index keeps of an object that has children.
struct parent_entry {
    const rp_object* parent;
    rp_object* root;       // the root of its tree
    rp_object* last_child; // the child without a next sibling
    run_list* runs;        // of an instance object's children, by kind; null before the first
    std::int64_t children;
    bool numbered; // whether its children's ordinals are in the ordinal table
};

struct ordinal_entry {
    const rp_object* kind;
    std::int32_t ordinal; // position among its siblings
};

using object_names = flat_table<hashed_key<rp_object>>;

struct bound_entry {
    const char* string;             // a template object's name string
    flat_list<rp_object*>* objects; // the tree's objects that carry it
};

struct tree_info {
    std::int64_t objects = 0;
    std::int64_t bound = 0;  // objects that carry their template object's string
    bool kind_placed = true; // every child was placed where its kind's position puts it
    bool names_unique = true;
    object_names* names = nullptr; // built by the first lookup by name
    flat_table<by_address<bound_entry, &bound_entry::string>> by_string;

    ~tree_info() {
        drop_names();
        by_string.for_each([](const bound_entry& e) { unmake(e.objects); });
    }

    void drop_names() noexcept {
        unmake(names);
        names = nullptr;
    }
};

struct tree_entry {
    rp_object* root;
    tree_info* info;
};

struct object_key {
    const rp_object* object;
};

struct indexes {
    bool short_of_memory = false; // an allocation failed: the indexes go once the call ends
    header_list<rp_template> templates;
    header_list<rp_access> accesses;
    header_list<rp_instance> instances;
    root_index roots;
    flat_table<named_key<rp_read_file*, path_named>> paths;
    rp_read_file* last_path = nullptr;
    flat_table<by_address<object_key, &object_key::object>> objects;
    flat_table<by_address<parent_entry, &parent_entry::parent>> parents;
    flat_table<by_address<ordinal_entry, &ordinal_entry::kind>> ordinals;
    flat_table<by_address<tree_entry, &tree_entry::root>> trees;
    flat_table<by_address<attribute_list, &attribute_list::object>> attribute_lists;
    // False once a numbered template object gained a child other than at its end: the kind
    // runs of instance objects are keyed by ordinals that may then be out of date.
    bool ordinals_stable = true;

    ~indexes() {
        parents.for_each([](const parent_entry& e) { unmake(e.runs); });
        trees.for_each([](const tree_entry& e) { unmake(e.info); });
        attribute_lists.for_each([](const attribute_list& e) { unmake(e.names); });
    }

    // Notes a failed allocation; the caller returns as if nothing happened.
    bool short_of(bool ok) noexcept {
        if (!ok)
            short_of_memory = true;
        return ok;
    }
};

template <class Header, class Indexes> auto& list_of(Indexes& x) noexcept {
    if constexpr (std::is_same_v<Header, rp_template>)
        return x.templates;
    else if constexpr (std::is_same_v<Header, rp_access>)
        return x.accesses;
    else
        return x.instances;
}

// Who holds the indexes (indexes.cpp). The indexes for upkeep, made on first use, null once
// they ran out of memory; the indexes for a lookup, null when lookups are off or the indexes
// are gone; the end of a call that used them, which drops indexes short of memory.
indexes* for_upkeep() noexcept;
indexes* for_lookup() noexcept;
void settle() noexcept;
void count_decline(decline_reason reason) noexcept;

// Drops what the attribute index keeps of `object` (attribute_index.cpp).
void forget_attributes(indexes& x, const rp_object* object) noexcept;

// The root of a known object's tree, or null when the index does not know it.
inline rp_object* root_of(const indexes& x, const rp_object* object) noexcept {
    if (!x.objects.find(object))
        return nullptr;
    if (!object->parent) {
        const tree_entry* const tree = x.trees.find(object);
        return tree ? tree->root : nullptr;
    }
    const parent_entry* const up = x.parents.find(object->parent);
    return up ? up->root : nullptr;
}

inline tree_info* tree_of(const indexes& x, const rp_object* object) noexcept {
    const rp_object* const root = root_of(x, object);
    const tree_entry* const tree = root ? x.trees.find(root) : nullptr;
    return tree ? tree->info : nullptr;
}

} // namespace rp::index
