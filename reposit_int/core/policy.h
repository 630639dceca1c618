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

// How many attributes a lookup by name passes before it asks the index, and an append before
// it asks for the tail: the index keeps no list shorter than kept_attribute_list, so asking
// sooner would probe a table that cannot hold the list and always miss.
inline constexpr std::size_t walked_attributes = kept_attribute_list;

// How many a lookup by identity (a transfer's, for every attribute it serves) passes before it
// asks the index, which first tries the attribute after the last one found. Fewer than
// walked_attributes on purpose: passing 16 made wide_put, wide_get and wide_getsize 1.3 to 1.5
// times slower (two runs each beside the program before, bench/, N = 10^3 and 10^4, spread
// 1.01 to 1.19), more than the probe that lists of 9 to 15 attributes pay and that misses.
inline constexpr std::size_t walked_by_identity = 8;

// How many lines ahead of the one it applies the reader fetches the slots of the tables by name
// that a header line will probe and then fill: in tables of 10^5 entries and more each probe
// is a cache miss otherwise. Measured by read_narrow and read_wide (bench/, one process
// running every size up to 10^6): 32 lines against none made reading 1.1 to 1.6 times as fast
// at 10^3, 10^4 and 10^6 and 0.92 to 1.06 at 10^5; 8 and 64 lines were 0.96 to 1.0 times
// as fast as 32.
inline constexpr std::size_t lines_looked_ahead = 32;

// The open-addressing tables grow when an insertion would fill more than
// table_full_eighths / 8 of their slots, and shrink, back to half full, when fewer than
// table_sparse_eighths / 8 are used: linear probing stays short below 7/8, and a table that
// lost most of its entries (an instance deleted) gives its room back.
inline constexpr std::size_t table_full_eighths = 7;
inline constexpr std::size_t table_sparse_eighths = 1;
inline constexpr std::size_t smallest_table = 8; // slots: the first growth of an empty table

static_assert(walked_attributes == kept_attribute_list,
              "a walk shorter than the kept lists would probe lists the index cannot hold");
static_assert(walked_by_identity <= walked_attributes);
static_assert((smallest_table & (smallest_table - 1)) == 0, "tables hold a power of two slots");
static_assert(table_sparse_eighths * 4 < table_full_eighths,
              "a table moved to half full neither grows nor shrinks at once");

} // namespace rp::policy
