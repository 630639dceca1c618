// SPDX-License-Identifier: Apache-2.0
// The instance and the access of one transfer: found by name, checked to share a template.
#include "transfer/target.h"

#include "core/lookup.h"
#include "core/names.h"

namespace rp {

namespace {

transfer_target fail(int* status, transfer_status code) noexcept {
    *status = static_cast<int>(code);
    return {nullptr, nullptr};
}

} // namespace

transfer_target find_target(const char* instance_name, const char* access_name,
                            const transfer_messages& messages, int* status) noexcept {
    const std::string_view instance_text = as_name(instance_name);
    const std::string_view access_text = as_name(access_name);
    rp_instance* const instance = find_instance(instance_text);
    if (!instance) {
        rp_message(messages.no_instance, instance_text);
        return fail(status, transfer_status::no_instance);
    }
    rp_access* const access = find_access(access_text);
    if (!access) {
        rp_message(messages.no_access, access_text);
        return fail(status, transfer_status::no_access);
    }
    if (!instance->root || !access->root)
        return {nullptr, nullptr};
    // Binding gives every object of one template the template's string: identity, not text.
    if (instance->root->name != access->root->name) {
        rp_message(messages.different_roots, instance_text, access_text);
        return fail(status, transfer_status::different_roots);
    }
    return {instance, access};
}

} // namespace rp
