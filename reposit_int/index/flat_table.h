// SPDX-License-Identifier: Apache-2.0
// An open-addressing hash table over uncharged heap blocks, for the side indexes: linear
// probing, a removal shifts the entries behind it back (no tombstones), and growing can
// fail, which the caller learns from a null or false instead of an exception. A table that
// removals leave below an eighth full moves to a smaller block, so that looking up what it
// does not hold touches few cache lines again after a large tree has gone.
#pragma once

#include "core/heap.h"
#include "core/policy.h"
#include "core/portability.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace rp::index {

// Mixes a pointer or a name hash into table positions; the high bits serve as the slot.
constexpr std::uint64_t spread(std::uint64_t value) noexcept {
    return value * 0x9E3779B97F4A7C15ull;
}

// `Traits` gives the entry type (trivially copyable; an all-zero entry is a free slot and a
// used one has a non-null key), `key_of(entry)`, `hash(key)` and `equal(entry, key)`, where
// `Key` may be anything `hash` and `equal` accept.
template <class Traits> class flat_table {
  public:
    using entry = typename Traits::entry;
    static_assert(std::is_trivially_copyable_v<entry>);

    flat_table() noexcept = default;
    flat_table(const flat_table&) = delete;
    flat_table& operator=(const flat_table&) = delete;
    ~flat_table() { clear(); }

    std::size_t size() const noexcept { return size_; }
    // The heap the table takes.
    std::size_t bytes() const noexcept { return block_bytes(capacity_); }

    template <class Key> entry* find(const Key& key) const noexcept {
        if (size_ == 0)
            return nullptr;
        const std::uint64_t hash = Traits::hash(key);
        const std::uint8_t tag = tag_of(hash);
        for (std::size_t at = slot_of(hash);; at = (at + 1) & mask()) {
            if (!used(at))
                return nullptr;
            if (may_hold(at, tag) && Traits::equal(slots_[at], key))
                return &slots_[at];
        }
    }

    // Asks the processor to bring in what a find or insert of `key` reads first: its home
    // slot and, in a tagged table, its tag. Changes nothing. The hints stand outside any
    // branch, as a compiler may drop a hint that is all a branch does.
    template <class Key> void prefetch(const Key& key) const noexcept {
        const std::size_t at = capacity_ ? slot_of(Traits::hash(key)) : 0;
        const auto slot = reinterpret_cast<std::uintptr_t>(slots_) + at * sizeof(entry);
        rp::prefetch(reinterpret_cast<const void*>(slot));
        rp::prefetch(reinterpret_cast<const void*>(slot + sizeof(entry) - 1));
        if constexpr (tagged)
            rp::prefetch(
                reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(tags_) + at));
    }

    // Stores `value` unless an entry of its key is there already; either way the entry of
    // that key, or null when the table could not grow (it is unchanged then).
    entry* insert(const entry& value) noexcept {
        if ((size_ + 1) * 8 > capacity_ * policy::table_full_eighths && !grow())
            return nullptr;
        const std::uint64_t hash = Traits::hash(Traits::key_of(value));
        const std::uint8_t tag = tag_of(hash);
        for (std::size_t at = slot_of(hash);; at = (at + 1) & mask()) {
            if (!used(at)) {
                slots_[at] = value;
                mark(at, tag);
                ++size_;
                return &slots_[at];
            }
            if (may_hold(at, tag) && Traits::equal(slots_[at], Traits::key_of(value)))
                return &slots_[at];
        }
    }

    // Removes the entry of `key`, if any; entries behind it in its probe run move up so that
    // every entry stays reachable from its home slot.
    template <class Key> void erase(const Key& key) noexcept {
        entry* const found = find(key);
        if (!found)
            return;
        std::size_t hole = static_cast<std::size_t>(found - slots_);
        for (std::size_t at = (hole + 1) & mask(); used(at); at = (at + 1) & mask()) {
            const std::size_t home = slot_of(Traits::hash(Traits::key_of(slots_[at])));
            // The entry may fill the hole when its home is not between the hole and itself.
            if (((at - home) & mask()) >= ((at - hole) & mask())) {
                slots_[hole] = slots_[at];
                if constexpr (tagged)
                    tags_[hole] = tags_[at];
                hole = at;
            }
        }
        slots_[hole] = entry{};
        mark(hole, 0);
        --size_;
        shrink_if_sparse();
    }

    template <class Visit> void for_each(Visit&& visit) const noexcept {
        for (std::size_t at = 0; at < capacity_; ++at)
            if (Traits::key_of(slots_[at]))
                visit(slots_[at]);
    }

    // Gives every block back, wiped.
    void clear() noexcept {
        heap::release_for_index(slots_, bytes());
        slots_ = nullptr;
        tags_ = nullptr;
        capacity_ = 0;
        size_ = 0;
    }

  private:
    // A tagged table keeps a byte per slot beside its entries: 0 for a free slot, else 0x80
    // with seven bits of the entry's hash. A probe walks the bytes, a few cache lines where
    // the entries would take many, and reads an entry only where its byte matches: a key
    // the table does not hold is mostly answered from the bytes alone.
    static constexpr bool tagged = requires { requires Traits::tagged; };

    static constexpr std::size_t block_bytes(std::size_t capacity) noexcept {
        return capacity * (sizeof(entry) + (tagged ? 1 : 0));
    }

    std::size_t mask() const noexcept { return capacity_ - 1; }

    // The bits below those that choose the slot.
    std::uint8_t tag_of(std::uint64_t hash) const noexcept {
        if constexpr (tagged)
            return static_cast<std::uint8_t>(0x80 | ((spread(hash) >> (shift_ - 7)) & 0x7F));
        else
            return 0;
    }

    bool used(std::size_t at) const noexcept {
        if constexpr (tagged)
            return tags_[at] != 0;
        else
            return Traits::key_of(slots_[at]);
    }

    bool may_hold(std::size_t at, std::uint8_t tag) const noexcept {
        if constexpr (tagged)
            return tags_[at] == tag;
        else
            return true;
    }

    void mark(std::size_t at, std::uint8_t tag) noexcept {
        if constexpr (tagged)
            tags_[at] = tag;
    }

    std::size_t slot_of(std::uint64_t hash) const noexcept {
        return static_cast<std::size_t>(spread(hash) >> shift_);
    }

    bool grow() noexcept { return move_to(capacity_ ? capacity_ * 2 : smallest_capacity); }

    // Half full after the move, so that neither growing nor shrinking follows soon. A table
    // that cannot have the smaller block keeps its own, which serves as well.
    void shrink_if_sparse() noexcept {
        if (size_ == 0)
            clear();
        else if (capacity_ > smallest_capacity &&
                 size_ * 8 < capacity_ * policy::table_sparse_eighths)
            move_to(std::max(capacity_ / 4, smallest_capacity));
    }

    bool move_to(std::size_t capacity) noexcept {
        void* const block = heap::obtain_for_index(block_bytes(capacity));
        if (!block)
            return false;
        entry* const old = slots_;
        const std::size_t old_capacity = capacity_;
        slots_ = static_cast<entry*>(block);
        if constexpr (tagged)
            tags_ = reinterpret_cast<std::uint8_t*>(slots_ + capacity);
        capacity_ = capacity;
        shift_ = 64 - std::countr_zero(capacity);
        size_ = 0;
        for (std::size_t at = 0; at < old_capacity; ++at)
            if (Traits::key_of(old[at]))
                insert(old[at]);
        heap::release_for_index(old, block_bytes(old_capacity));
        return true;
    }

    static constexpr std::size_t smallest_capacity = policy::smallest_table;

    entry* slots_ = nullptr;
    std::uint8_t* tags_ = nullptr; // behind the entries, in their block; tagged tables only
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    int shift_ = 64;
};

// A growable array of trivially copyable values over uncharged heap blocks.
template <class Value> class flat_list {
    static_assert(std::is_trivially_copyable_v<Value>);

  public:
    flat_list() noexcept = default;
    flat_list(const flat_list&) = delete;
    flat_list& operator=(const flat_list&) = delete;
    ~flat_list() { clear(); }

    // False when the list could not grow (it is unchanged then).
    bool push_back(const Value& value) noexcept {
        if (size_ == capacity_ && !reserve(capacity_ ? capacity_ * 2 : 4))
            return false;
        values_[size_++] = value;
        return true;
    }

    // Makes room at `at` for one value, moving the rest back; false when it could not grow.
    bool insert(std::size_t at, const Value& value) noexcept {
        if (!push_back(value))
            return false;
        for (std::size_t i = size_ - 1; i > at; --i)
            values_[i] = values_[i - 1];
        values_[at] = value;
        return true;
    }

    // Keeps the first `size` values.
    void truncate(std::size_t size) noexcept {
        if (size < size_)
            size_ = size;
    }

    const Value* begin() const noexcept { return values_; }
    const Value* end() const noexcept { return values_ + size_; }
    Value* begin() noexcept { return values_; }
    Value* end() noexcept { return values_ + size_; }
    std::size_t size() const noexcept { return size_; }
    std::size_t bytes() const noexcept { return capacity_ * sizeof(Value); }

    void clear() noexcept {
        heap::release_for_index(values_, bytes());
        values_ = nullptr;
        size_ = capacity_ = 0;
    }

  private:
    bool reserve(std::size_t capacity) noexcept {
        auto* const values = static_cast<Value*>(heap::obtain_for_index(capacity * sizeof(Value)));
        if (!values)
            return false;
        for (std::size_t i = 0; i < size_; ++i)
            values[i] = values_[i];
        heap::release_for_index(values_, bytes());
        values_ = values;
        capacity_ = capacity;
        return true;
    }

    Value* values_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace rp::index
