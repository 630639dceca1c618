// SPDX-License-Identifier: Apache-2.0
// Moving values between the objects of an instance and the caller's arrays, through an
// access: a pair of objects with everything below it, in transfer order.
#pragma once

#include "core/memory.h"
#include "core/records.h"
#include "transfer/transfer_set.h"

namespace rp {

// Storing: the selected attributes of `instance_object` (of the instance `owner`), and of every
// pair of equal names below it, take the next values and count entries of the sets. `template_root`
// is the root of the instance's template (null when it has none): the walk pairs children through
// it.
void put_walk(memory::owner owner, rp_object* instance_object, const rp_object* access_object,
              const rp_object* template_root, store_set_int& ints, store_set_real& reals,
              store_set_char& chars) noexcept;

// Retrieving: the same pairs in the same order, copied into the sets as far as they have room.
void get_walk(rp_object* instance_object, const rp_object* access_object,
              const rp_object* template_root, fetch_set_int& ints, fetch_set_real& reals,
              fetch_set_char& chars) noexcept;

} // namespace rp
