// SPDX-License-Identifier: Apache-2.0
// rp_query: the handles of the objects of one kind in a parent's subtree, in walk order.
#include "reposit_int/reposit_int.h"

#include "core/call_guard.h"
#include "core/lookup.h"
#include "core/names.h"
#include "instances/parent_check.h"

namespace {

constexpr rp::check_messages query_messages{
    rp::message::query_no_such_instance,  rp::message::query_bad_parent,
    rp::message::query_no_such_object,    rp::message::query_root_kind,
    rp::message::query_wrong_parent_kind,
};

enum class collected { all, array_full, stopped };

// Stores the handles of the objects of the kind in the parent's subtree, in walk order. The
// kind check admits only parents of the kind's parent kind, so the parent's own matches all
// lie in its subtree, and objects under later parents of that kind are not the parent's.
collected collect(rp_object* parent, const rp_object* kind, int capacity, rp_object** objects,
                  int& n_objects) noexcept {
    rp::objects_of_kind matches(parent, kind);
    while (rp_object* object = matches.next()) {
        if (n_objects >= capacity)
            return n_objects == capacity ? collected::array_full : collected::stopped;
        objects[n_objects++] = object;
    }
    return collected::all;
}

} // namespace

extern "C" {

// The parent is read before `objects` is filled with -1, so a parent variable that is one of
// the entries keeps its handle: it is written back last.
void rp_query(const char* instance_name, const char* object_name, rp_object** parent, int capacity,
              rp_object** objects, int* n_objects, int* status) noexcept {
    const rp::call_guard call;
    *status = RP_STATUS_OK;
    rp_object* const parent_handle = parent ? *parent : nullptr;
    for (int i = 0; i < capacity; ++i)
        objects[i] = rp::no_handle();
    *n_objects = 0;
    const rp::checked_request request = rp::check_request(
        rp::as_name(instance_name), rp::as_name(object_name), parent_handle, query_messages);
    if (request.status != rp::check_status::ok) {
        *status = static_cast<int>(request.status);
    } else if (collect(request.parent, request.kind, capacity, objects, *n_objects) ==
               collected::array_full) {
        rp::rp_message(rp::message::query_array_too_small, rp::as_name(object_name));
        *status = RP_QUERY_ARRAY_FULL;
    }
    if (parent_handle)
        *parent = parent_handle;
}

} // extern "C"
