// SPDX-License-Identifier: Apache-2.0
// The side indexes' policy: every threshold that decides what they keep and when a lookup asks
// them, with the measurement that chose it, in one place. Thresholds that must agree are
// derived from one another. What the indexes answer never depends on these numbers, only how
// fast the answer comes (the differential tests run them at their defaults and with every tree
// kept).
#pragma once

#include <cstddef>
#include <cstdint>

namespace rp::policy {

// Trees of fewer objects are not kept: a walk of one costs less than noting it, and every
// lookup about it declines, uncounted. Chosen by the read rows of bench/ (read_narrow,
// files_template_access_instance): keeping every tree made reading a model of many small
// definitions about twice as slow, while at 32 objects a walk still costs less than the
// upkeep it spares. The tree that reaches it is noted whole and kept from then on.
inline constexpr std::int64_t kept_tree_objects = 32;

// Attribute lists of this many attributes or more are kept; shorter ones are walked, a few
// pointer steps costing less than a hash and its probe (wide_put, wide_get at small N).
inline constexpr std::size_t kept_attribute_list = 16;

// How many attributes a lookup by name or by identity passes before it asks the index. The
// index keeps no list shorter than kept_attribute_list, so asking it sooner would probe a
// table that cannot hold the list and always miss: the walk passes exactly as many.
inline constexpr std::size_t walked_attributes = kept_attribute_list;

// The open-addressing tables grow when an insertion would fill more than
// table_full_eighths / 8 of their slots, and shrink, back to half full, when fewer than
// table_sparse_eighths / 8 are used: linear probing stays short below 7/8, and a table that
// lost most of its entries (an instance deleted) gives its room back.
inline constexpr std::size_t table_full_eighths = 7;
inline constexpr std::size_t table_sparse_eighths = 1;
inline constexpr std::size_t smallest_table = 8; // slots: the first growth of an empty table

static_assert(walked_attributes <= kept_attribute_list,
              "a walk shorter than the kept lists would probe lists the index cannot hold");
static_assert((smallest_table & (smallest_table - 1)) == 0, "tables hold a power of two slots");
static_assert(table_sparse_eighths * 4 < table_full_eighths,
              "a table moved to half full neither grows nor shrinks at once");

} // namespace rp::policy
