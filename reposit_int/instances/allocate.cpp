// SPDX-License-Identifier: Apache-2.0
// rp_allocate: one new object, with its kind's attributes unset, under a parent of an instance.
#include "reposit_int/reposit_int.h"

#include "core/call_guard.h"
#include "core/constructors.h"
#include "core/names.h"
#include "core/placement.h"
#include "instances/parent_check.h"

namespace {

constexpr rp::check_messages allocation_messages{
    rp::message::allocate_no_such_instance,  rp::message::allocate_bad_parent,
    rp::message::allocate_no_such_object,    rp::message::allocate_root_kind,
    rp::message::allocate_wrong_parent_kind,
};

// Creates the object with the kind's attributes behind the run of the parent's children of
// its own kind, carrying the template's strings from the start (as binding would leave it,
// whatever the caller's letter case); null when the heap runs out, and then the instance is
// as it was.
rp_object* grow(const rp::checked_request& request) noexcept {
    return rp::make_kind_child(request.instance, request.parent, request.kind->parent, request.kind,
                               rp::as_name(request.kind->name),
                               rp::unset_attributes::of_counterpart);
}

} // namespace

extern "C" {

// `parent` and `new_object` may be one variable: the parent is read first and written back
// last, so that variable ends up holding the parent. On failure `new_object` is untouched.
void rp_allocate(const char* instance_name, const char* object_name, rp_object** parent,
                 rp_object** new_object, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    rp_object* const parent_handle = parent ? *parent : nullptr;
    const rp::checked_request request = rp::check_request(
        rp::as_name(instance_name), rp::as_name(object_name), parent_handle, allocation_messages);
    if (request.status != rp::check_status::ok) {
        *status = static_cast<int>(request.status);
        return;
    }
    rp_object* const object = grow(request);
    if (!object) {
        *status = RP_STATUS_NO_MEMORY;
        return;
    }
    *new_object = object;
    if (parent)
        *parent = parent_handle;
}

} // extern "C"
