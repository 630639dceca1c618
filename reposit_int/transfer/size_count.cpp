// SPDX-License-Identifier: Apache-2.0
// Size information: rp_getsize and the count it runs.
#include "transfer/size_count.h"

#include "reposit_int/reposit_int.h"

#include "core/call_guard.h"
#include "core/lookup.h"
#include "core/names.h"
#include "core/walk.h"
#include "transfer/selection.h"
#include "transfer/target.h"
#include "transfer/values.h"

#include <cstdint>
#include <limits>

namespace rp {

namespace {

// Values and count entries of one kind; wide enough that no sum overflows.
struct tally {
    std::int64_t values = 0;
    std::int64_t counts = 0;
};

// Sums beyond what a count argument can hold read as its largest value.
int narrowed(std::int64_t total) noexcept {
    constexpr std::int64_t highest = std::numeric_limits<int>::max();
    return static_cast<int>(total < highest ? total : highest);
}

void count_selected(rp_object* object, const rp_object* access_object, tally& ints, tally& reals,
                    tally& chars) noexcept {
    serve_selected(
        object, access_object, ints, reals, chars,
        [](const rp_attribute&, tally& t) { ++t.values; },
        [](const rp_attribute& a, tally& t) {
            ++t.counts;
            t.values += element_count(a);
        });
}

// Every instance object of the access object's name, wherever it lies, counts its
// selected attributes; sums do not depend on the order.
void count_object(const transfer_target& target, const rp_object* access_object, tally& ints,
                  tally& reals, tally& chars) noexcept {
    objects_named objects(target.instance->root, template_root(target),
                          as_name(access_object->name));
    while (rp_object* object = objects.next())
        count_selected(object, access_object, ints, reals, chars);
}

} // namespace

void size_count(const char* instance_name, const char* access_name, int* n_ints, int* n_int_counts,
                int* n_reals, int* n_real_counts, int* n_chars, int* n_char_counts,
                int* status) noexcept {
    *n_ints = *n_int_counts = *n_reals = *n_real_counts = *n_chars = *n_char_counts = 0;
    const transfer_target target = find_target(instance_name, access_name, sizing_messages, status);
    if (!target)
        return;
    tally ints, reals, chars;
    for (const rp_object* a = target.access->root; a; a = next_preorder(a))
        count_object(target, a, ints, reals, chars);
    *n_ints = narrowed(ints.values);
    *n_int_counts = narrowed(ints.counts);
    *n_reals = narrowed(reals.values);
    *n_real_counts = narrowed(reals.counts);
    *n_chars = narrowed(chars.values);
    *n_char_counts = narrowed(chars.counts);
}

} // namespace rp

extern "C" void rp_getsize(const char* instance_name, const char* access_name, int* n_ints,
                           int* n_int_counts, int* n_reals, int* n_real_counts, int* n_chars,
                           int* n_char_counts, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    rp::size_count(instance_name, access_name, n_ints, n_int_counts, n_reals, n_real_counts,
                   n_chars, n_char_counts, status);
}
