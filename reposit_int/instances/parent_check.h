// SPDX-License-Identifier: Apache-2.0
// The checks that allocation and query make before they touch an instance: the instance, the
// parent handle and whether the kind may hang under that parent.
#pragma once

#include "reposit_int/reposit_int.h"

#include "core/messages.h"
#include "core/records.h"

#include <string_view>

namespace rp {

// The failures both operations report, in the order they are tested; the numbers are the
// statuses the callers receive.
enum class check_status : int {
    ok = RP_STATUS_OK,
    no_such_instance = RP_OBJECT_NO_SUCH_INSTANCE,
    bad_parent = RP_OBJECT_BAD_PARENT,
    no_such_kind = RP_OBJECT_NO_SUCH_KIND,
    root_kind = RP_OBJECT_ROOT_KIND,
    wrong_parent_kind = RP_OBJECT_WRONG_PARENT_KIND,
};

// The message each failure writes; allocation and query word them differently.
struct check_messages {
    message no_such_instance;
    message bad_parent;
    message no_such_kind;
    message root_kind;
    message wrong_parent_kind;
};

struct checked_request {
    check_status status;
    rp_instance* instance; // set from no_such_instance on
    rp_object* parent;     // the validated parent; set when status is ok
    rp_object* kind;       // the template object of the requested kind; set when status is ok
};

// Looks up the instance, validates `parent_handle` as one of its objects and checks that the
// template places `object_name` directly under the parent's kind. The first failure writes
// its message and ends the checks. The handle is compared, never read through, until it has
// been met among the instance's objects.
checked_request check_request(std::string_view instance_name, std::string_view object_name,
                              rp_object* parent_handle, const check_messages& messages) noexcept;

} // namespace rp
