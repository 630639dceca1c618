// SPDX-License-Identifier: Apache-2.0
// rp_lock and rp_unlock: a caller holds the process lock across several calls.
#include "reposit_int/reposit_int.h"

#include "core/lock.h"

extern "C" {

void rp_lock(void) noexcept {
    rp::process_lock::acquire();
    rp::process_lock::hold_beyond_the_call();
}

void rp_unlock(void) noexcept {
    rp::process_lock::release();
}

} // extern "C"
