// SPDX-License-Identifier: Apache-2.0
// The one door of every entry point: a guard that serializes the call on the process lock and
// marks its start, so that whatever a call needs settled before it touches the repository is
// settled in one place.
//
// Every exported function, of either family and of any subsystem, starts with
//
//     const rp::call_guard call;
//
// as its first statement, and nothing else is needed: guards nest, so a Fortran entry point
// that calls an rp_ entry point, an entry point that calls another, or a caller holding
// rp_lock are all served. A function that reads nothing but constant data (rp_status_name,
// rp_status_text, rp_type_name, rp_version) needs none, and never waits for the lock.
#pragma once

#include "core/lock.h"
#include "core/state.h"

namespace rp {

class call_guard {
  public:
    // Side indexes lost for want of memory are due to come back at the call's first lookup,
    // which comes before the call changes any record.
    call_guard() noexcept {
        if (state.indexes_phase == index_phase::lost)
            state.indexes_phase = index_phase::due;
    }
    call_guard(const call_guard&) = delete;
    call_guard& operator=(const call_guard&) = delete;

  private:
    process_lock::guard serialized_; // held from before the mark until the call ends
};

} // namespace rp
