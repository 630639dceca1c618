// SPDX-License-Identifier: Apache-2.0
// Transfer sets: one caller value array with its count array, as one transfer moves them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace rp {

// `Value` is const when the set is read (storing) and writable when it is filled
// (retrieving); the count array follows the same constness.
template <class Value> struct transfer_set {
    using element_type = std::remove_const_t<Value>;
    using count_type = std::conditional_t<std::is_const_v<Value>, const std::int32_t, std::int32_t>;

    std::int32_t count_capacity; // entries in `counts`; never negative
    std::int32_t value_capacity; // elements in `values`; never negative
    std::int32_t count_used;     // entries consumed or written; never above count_capacity
    std::int32_t value_used;     // elements consumed or written; never above value_capacity
    count_type* counts; // one entry per String, Intarray or Realarray served, in walk order
    Value* values;      // the caller's values; the set owns neither array

    bool counts_left() const noexcept { return count_used < count_capacity; }
    bool values_left() const noexcept { return value_used < value_capacity; }

    // Each of these needs counts_left() or values_left() first.
    std::int32_t take_count() noexcept { return counts[count_used++]; }
    element_type take_value() noexcept { return values[value_used++]; }
    void put_count(std::int32_t count) noexcept { counts[count_used++] = count; }
    void put_value(element_type value) noexcept { values[value_used++] = value; }

    // Runs of values, as many of `count` as the array has left; each returns how many moved.
    std::int32_t take_values(element_type* into, std::int32_t count) noexcept {
        const std::int32_t moved = std::clamp(count, 0, value_capacity - value_used);
        std::copy_n(values + value_used, moved, into);
        value_used += moved;
        return moved;
    }
    std::int32_t put_values(const element_type* from, std::int32_t count) noexcept {
        const std::int32_t moved = std::clamp(count, 0, value_capacity - value_used);
        std::copy_n(from, moved, values + value_used);
        value_used += moved;
        return moved;
    }

    // Consumes up to `count` values, as many as are left.
    void skip_values(std::int32_t count) noexcept {
        value_used += std::clamp(count, 0, value_capacity - value_used);
    }
};

// A caller's count, taken as 0 when negative.
constexpr std::int32_t capacity_of(std::int32_t count) noexcept {
    return count < 0 ? 0 : count;
}

template <class Value>
constexpr transfer_set<Value> make_set(std::int32_t n_values, Value* values, std::int32_t n_counts,
                                       typename transfer_set<Value>::count_type* counts) noexcept {
    return {capacity_of(n_counts), capacity_of(n_values), 0, 0, counts, values};
}

// The three sets of one call: integers, reals, characters.
template <class Int, class Real, class Char> struct transfer_sets {
    transfer_set<Int> ints;
    transfer_set<Real> reals;
    transfer_set<Char> chars;

    // Without value space there is nothing to move, whatever the count arrays hold.
    bool nothing_to_move() const noexcept {
        return ints.value_capacity == 0 && reals.value_capacity == 0 && chars.value_capacity == 0;
    }
};

template <class Int, class Real, class Char>
constexpr transfer_sets<Int, Real, Char>
make_sets(std::int32_t n_ints, Int* ints, std::int32_t n_int_counts,
          typename transfer_set<Int>::count_type* int_counts, std::int32_t n_reals, Real* reals,
          std::int32_t n_real_counts, typename transfer_set<Real>::count_type* real_counts,
          std::int32_t n_chars, Char* chars, std::int32_t n_char_counts,
          typename transfer_set<Char>::count_type* char_counts) noexcept {
    return {make_set(n_ints, ints, n_int_counts, int_counts),
            make_set(n_reals, reals, n_real_counts, real_counts),
            make_set(n_chars, chars, n_char_counts, char_counts)};
}

// Storing reads the caller's arrays; retrieving writes them.
using store_set_int = transfer_set<const std::int32_t>;
using store_set_real = transfer_set<const double>;
using store_set_char = transfer_set<const char>;
using fetch_set_int = transfer_set<std::int32_t>;
using fetch_set_real = transfer_set<double>;
using fetch_set_char = transfer_set<char>;

static_assert(std::is_standard_layout_v<store_set_int> && std::is_trivial_v<fetch_set_char>);

} // namespace rp
