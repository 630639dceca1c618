// SPDX-License-Identifier: Apache-2.0
// What every side index is built from: blocks of its own records, and the keys of its tables
// (a record's folded name, a record with its stored hash, an address).
#pragma once

#include "core/heap.h"
#include "core/names.h"
#include "index/flat_table.h"

#include <cstdint>
#include <new>
#include <string_view>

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
    heap::release_for_index(record, sizeof(Record));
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
    explicit hashed_name(const char* text) noexcept : hashed_name(as_name(text)) {}
};

// Tables whose entries hold a record and the hash of a name it holds: `Named` gives the
// record of an entry and the name of a record.
template <class Entry, class Named> struct stored_hash_key {
    using entry = Entry;
    static const Entry* key_of(const Entry& e) noexcept { return Named::record(e) ? &e : nullptr; }
    static std::uint64_t hash(const Entry* e) noexcept { return e->hash; }
    static std::uint64_t hash(const hashed_name& key) noexcept { return key.hash; }
    static bool equal(const Entry& e, const Entry* other) noexcept {
        return e.hash == other->hash && same_name(name_of(e), name_of(*other));
    }
    static bool equal(const Entry& e, const hashed_name& key) noexcept {
        return e.hash == key.hash && same_name(name_of(e), key.name);
    }
    static std::string_view name_of(const Entry& e) noexcept {
        return as_name(Named::name(Named::record(e)));
    }
};

template <class Record> struct own_name {
    static Record* record(const hashed_record<Record>& e) noexcept { return e.record; }
    static const char* name(const Record* r) noexcept { return r->name; }
};

// Tables of records (objects, attributes) keyed by their own `name` field and its stored hash.
template <class Record> using hashed_key = stored_hash_key<hashed_record<Record>, own_name<Record>>;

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
