// SPDX-License-Identifier: Apache-2.0
// The checks that allocation and query make before they touch an instance: the instance, the
// parent handle and whether the kind may hang under that parent.
#include "instances/parent_check.h"

#include "core/lookup.h"
#include "core/names.h"

namespace rp {

namespace {

bool valid_parent(const rp_instance& instance, const rp_object* handle) noexcept {
    // The order matters: the tag is read only after the handle has been met in the instance's
    // tree, so a null or foreign handle is refused without being dereferenced.
    return handle && holds_object(instance.root, handle) && handle->tag == object_tag;
}

std::string_view template_name(const rp_instance& instance) noexcept {
    return instance.templ ? as_name(instance.templ->name) : std::string_view();
}

// An instance without a template yields null, which check_request reports as no_such_kind.
rp_object* template_object(const rp_instance& instance, std::string_view name) noexcept {
    return instance.templ ? find_object_from(instance.templ->root, name) : nullptr;
}

} // namespace

checked_request check_request(std::string_view instance_name, std::string_view object_name,
                              rp_object* parent_handle, const check_messages& messages) noexcept {
    checked_request request{check_status::no_such_instance, find_instance(instance_name), nullptr,
                            nullptr};
    // Returns the request as filled so far: the instance if found, parent and kind still null.
    const auto fail = [&](check_status status, message code, std::string_view subject,
                          std::string_view context = {}) {
        rp_message(code, subject, context);
        request.status = status;
        return request;
    };
    if (!request.instance)
        return fail(check_status::no_such_instance, messages.no_such_instance, instance_name);
    const rp_instance& instance = *request.instance;
    // The message names the requested object, since a bad handle cannot be read for a name.
    if (!valid_parent(instance, parent_handle))
        return fail(check_status::bad_parent, messages.bad_parent, object_name);
    rp_object* const kind = template_object(instance, object_name);
    if (!kind)
        return fail(check_status::no_such_kind, messages.no_such_kind, object_name,
                    template_name(instance));
    // Also guards the next test, which reads kind->parent.
    if (!kind->parent)
        return fail(check_status::root_kind, messages.root_kind, as_name(kind->name),
                    template_name(instance));
    // Compares string addresses, not text: instance objects must already be bound to their
    // template's name strings, or a parent with equal text is refused.
    if (parent_handle->name != kind->parent->name)
        return fail(check_status::wrong_parent_kind, messages.wrong_parent_kind,
                    as_name(parent_handle->name), object_name);
    // Reached only when all five checks pass, so ok implies that instance, parent and kind are
    // set.
    request.status = check_status::ok;
    request.parent = parent_handle;
    request.kind = kind;
    return request;
}

} // namespace rp
