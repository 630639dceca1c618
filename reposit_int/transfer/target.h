// SPDX-License-Identifier: Apache-2.0
// The instance and the access of one transfer: found by name, checked to share a template.
#pragma once

#include "reposit_int/reposit_int.h"

#include "core/messages.h"
#include "core/records.h"

namespace rp {

// The messages one operation writes for each way its lookup can fail.
struct transfer_messages {
    message no_instance;
    message no_access;
    message different_roots;
};

inline constexpr transfer_messages storing_messages{
    message::put_no_such_instance, message::put_no_such_access, message::put_different_roots};
inline constexpr transfer_messages retrieving_messages{
    message::get_no_such_instance, message::get_no_such_access, message::get_different_roots};
inline constexpr transfer_messages sizing_messages{
    message::size_no_such_instance, message::size_no_such_access, message::size_different_roots};

// Statuses of the three transfer operations.
enum class transfer_status : int {
    done = RP_STATUS_OK,
    no_instance = RP_TRANSFER_NO_SUCH_INSTANCE,
    no_access = RP_TRANSFER_NO_SUCH_ACCESS,
    different_roots = RP_TRANSFER_DIFFERENT_TEMPLATES,
};

// Both set, with roots of one template, or both null when there is nothing to transfer.
struct transfer_target {
    rp_instance* instance;
    rp_access* access;

    explicit operator bool() const noexcept { return instance != nullptr; }
};

// The root of the target instance's template, or null when it has none.
inline const rp_object* template_root(const transfer_target& target) noexcept {
    return target.instance->templ ? target.instance->templ->root : nullptr;
}

// Looks up the instance, then the access, and checks that their roots share the template's
// name string. A failure writes one of `messages` and sets `*status`; an instance or access
// without a root yields no target and leaves `*status` alone.
transfer_target find_target(const char* instance_name, const char* access_name,
                            const transfer_messages& messages, int* status) noexcept;

} // namespace rp
