// SPDX-License-Identifier: Apache-2.0
// rp_new, rp_find and rp_delete: instances made, found and removed at run time.
#include "reposit_int/reposit_int.h"

#include "core/binding.h"
#include "core/call_guard.h"
#include "core/constructors.h"
#include "core/lookup.h"
#include "core/messages.h"
#include "core/names.h"
#include "core/release.h"
#include "core/state.h"

namespace {

// A new instance of `templ` holding only its root object, with the root's attributes unset,
// bound to the template's name strings; null when the heap runs out, and then no trace of
// the instance is left.
rp_object* instantiate(rp_template* templ, std::string_view instance_name) noexcept {
    rp_instance* const instance = rp::append_instance(instance_name);
    if (!instance)
        return nullptr;
    instance->templ = templ;
    instance->root = rp::make_root_object(instance, templ->root->name,
                                          {templ->root, rp::unset_attributes::of_counterpart});
    if (!instance->root) {
        rp::release_instance(rp::link_to(instance));
        return nullptr;
    }
    rp::bind_tree(instance);
    return instance->root;
}

} // namespace

extern "C" {

// A template left without a root object (the reader drops the objects of a faulty
// definition) offers nothing to instantiate: it is refused like an unknown template.
void rp_new(const char* instance_name, const char* template_name, rp_object** root,
            int* status) noexcept {
    const rp::call_guard call;
    *root = nullptr;
    *status = RP_STATUS_OK;
    rp_template* const templ = rp::find_template(rp::as_name(template_name));
    if (!templ || !templ->root) {
        rp::rp_message(rp::message::new_no_such_template, rp::as_name(instance_name),
                       rp::as_name(template_name));
        *status = RP_NEW_NO_SUCH_TEMPLATE;
        return;
    }
    if (rp::find_instance(rp::as_name(instance_name))) {
        rp::rp_message(rp::message::new_instance_exists, rp::as_name(instance_name),
                       rp::as_name(template_name));
        *status = RP_NEW_INSTANCE_EXISTS;
        return;
    }
    *root = instantiate(templ, rp::as_name(instance_name));
    if (!*root)
        *status = RP_STATUS_NO_MEMORY;
}

void rp_find(const char* instance_name, rp_object** root, int* status) noexcept {
    const rp::call_guard call;
    *root = nullptr;
    *status = RP_STATUS_OK;
    if (const rp_instance* instance = rp::find_instance(rp::as_name(instance_name)))
        *root = instance->root;
}

void rp_delete(const char* instance_name, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    const rp_instance* const instance = rp::find_instance(rp::as_name(instance_name));
    if (!instance) {
        rp::rp_message(rp::message::delete_no_such_instance, rp::as_name(instance_name));
        *status = RP_DELETE_NO_SUCH_INSTANCE;
        return;
    }
    rp::release_instance(rp::link_to(instance));
}

} // extern "C"
