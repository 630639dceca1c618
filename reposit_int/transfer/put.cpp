// SPDX-License-Identifier: Apache-2.0
// Storing values into an instance through an access: rp_putdata.
#include "transfer/object_transfer.h"

#include "reposit_int/reposit_int.h"

#include "core/call_guard.h"
#include "core/heap.h"
#include "core/release.h"
#include "transfer/pair_walk.h"
#include "transfer/selection.h"
#include "transfer/target.h"
#include "transfer/values.h"

#include <algorithm>

namespace rp {

namespace {

// Integer, Enum, Real: the next value, or no change once the values have run out.
template <class Value> void store_scalar(rp_attribute& attribute, transfer_set<Value>& set) {
    if (set.values_left())
        attribute.value = static_cast<double>(set.take_value());
}

// String, Intarray, Realarray: a new buffer of the next count entry's size, taking the next
// values and the fill value once they run out. Without count entries left, no change.
// `owner` is the instance that holds the attribute.
template <class Value>
void store_buffer(memory::owner owner, rp_attribute& attribute, transfer_set<Value>& set) {
    using element = typename transfer_set<Value>::element_type;
    if (!set.counts_left())
        return;
    const std::int32_t count = set.take_count();
    auto* const buffer = static_cast<element*>(renew_value_buffer(owner, &attribute, count));
    if (count <= 0)
        return;
    if (!buffer) {
        // The attribute stays empty, but later attributes still get the values meant for them.
        set.skip_values(count);
        return;
    }
    const std::int32_t supplied = set.take_values(buffer, count);
    std::fill(buffer + supplied, buffer + count, fill_value<element>());
    if constexpr (std::is_same_v<element, char>)
        buffer[count] = '\0'; // Strings own length + 1 bytes
    attribute.data = buffer;
    attribute.value = count;
}

} // namespace

void put_walk(memory::owner owner, rp_object* instance_object, const rp_object* access_object,
              const rp_object* template_root, store_set_int& ints, store_set_real& reals,
              store_set_char& chars) noexcept {
    serve_walk(
        instance_object, access_object, template_root, ints, reals, chars,
        [](rp_attribute& a, auto& set) { store_scalar(a, set); },
        [owner](rp_attribute& a, auto& set) { store_buffer(owner, a, set); });
}

} // namespace rp

extern "C" void rp_putdata(const char* instance_name, const char* access_name, int n_ints,
                           const int* ints, int n_int_counts, const int* int_counts, int n_reals,
                           const double* reals, int n_real_counts, const int* real_counts,
                           int n_chars, const char* chars, int n_char_counts,
                           const int* char_counts, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    auto sets = rp::make_sets(n_ints, ints, n_int_counts, int_counts, n_reals, reals, n_real_counts,
                              real_counts, n_chars, chars, n_char_counts, char_counts);
    if (sets.nothing_to_move())
        return;
    const rp::transfer_target target =
        rp::find_target(instance_name, access_name, rp::storing_messages, status);
    if (!target)
        return;
    const long long shortages_before = rp::heap::shortages();
    rp::put_walk(target.instance, target.instance->root, target.access->root,
                 rp::template_root(target), sets.ints, sets.reals, sets.chars);
    // A buffer the heap could not supply left its attribute without data; the rest was stored.
    if (rp::heap::shortages() != shortages_before)
        *status = RP_STATUS_NO_MEMORY;
}
