// SPDX-License-Identifier: Apache-2.0
// Retrieving values from an instance through an access: rp_getdata.
#include "transfer/object_transfer.h"

#include "reposit_int/reposit_int.h"

#include "core/call_guard.h"
#include "transfer/pair_walk.h"
#include "transfer/selection.h"
#include "transfer/target.h"
#include "transfer/values.h"

#include <algorithm>

namespace rp {

namespace {

// Integer, Enum, Real: into the next place, or nowhere once the values array is full.
template <class Value> void fetch_scalar(const rp_attribute& attribute, transfer_set<Value>& set) {
    if (set.values_left())
        set.put_value(from_value<Value>(attribute.value));
}

// String, Intarray, Realarray: as many elements as fit, and how many did as the count entry.
// Without count entries left, nothing at all.
template <class Value> void fetch_buffer(const rp_attribute& attribute, transfer_set<Value>& set) {
    if (!set.counts_left())
        return;
    const std::int32_t count = element_count(attribute);
    set.put_count(set.put_values(static_cast<const Value*>(attribute.data), count));
}

// Every place reads as missing until the walk writes it; count entries read 0.
template <class Value> void fill_missing(transfer_set<Value>& set) {
    std::fill_n(set.values, set.value_capacity, fill_value<Value>());
    std::fill_n(set.counts, set.count_capacity, 0);
}

} // namespace

void get_walk(rp_object* instance_object, const rp_object* access_object,
              const rp_object* template_root, fetch_set_int& ints, fetch_set_real& reals,
              fetch_set_char& chars) noexcept {
    serve_walk(
        instance_object, access_object, template_root, ints, reals, chars,
        [](const rp_attribute& a, auto& set) { fetch_scalar(a, set); },
        [](const rp_attribute& a, auto& set) { fetch_buffer(a, set); });
}

} // namespace rp

extern "C" void rp_getdata(const char* instance_name, const char* access_name, int n_ints,
                           int* ints, int n_int_counts, int* int_counts, int n_reals, double* reals,
                           int n_real_counts, int* real_counts, int n_chars, char* chars,
                           int n_char_counts, int* char_counts, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    auto sets = rp::make_sets(n_ints, ints, n_int_counts, int_counts, n_reals, reals, n_real_counts,
                              real_counts, n_chars, chars, n_char_counts, char_counts);
    if (sets.nothing_to_move())
        return;
    rp::fill_missing(sets.ints);
    rp::fill_missing(sets.reals);
    rp::fill_missing(sets.chars);
    const rp::transfer_target target =
        rp::find_target(instance_name, access_name, rp::retrieving_messages, status);
    if (!target)
        return;
    rp::get_walk(target.instance->root, target.access->root, rp::template_root(target), sets.ints,
                 sets.reals, sets.chars);
}
