// rp_query: the handles of the objects of one kind in a parent's subtree, in walk order.
#include "reposit_int/reposit_int.h"

#include "core/names.h"
#include "core/walk.h"
#include "instances/parent_check.h"

#include <bit>
#include <cstdint>

namespace {

constexpr rp::check_messages query_messages{
    rp::message::query_no_such_instance,  rp::message::query_bad_parent,
    rp::message::query_no_such_object,    rp::message::query_root_kind,
    rp::message::query_wrong_parent_kind,
};

// An entry in which no handle was stored: all 64 bits set.
rp_object* const no_handle = std::bit_cast<rp_object*>(~std::uintptr_t{0});

enum class collected { all, array_full, stopped };

// Stores the handles of the objects named `kind` in `parent`'s subtree, the parent first
// examined. The walk ends at the end of that subtree: the kind check admits only parents
// of the kind's parent kind, so the parent's own matches all lie in it, and objects under
// later parents of that kind are not the parent's.
collected collect(const rp_object* parent, std::string_view kind, int capacity, rp_object** objects,
                  int& n_objects) noexcept {
    const rp_object* const end = rp::after_subtree(parent);
    for (const rp_object* object = parent; object != end; object = rp::next_preorder(object)) {
        if (!rp::same_name(object->name, kind))
            continue;
        if (n_objects >= capacity)
            return n_objects == capacity ? collected::array_full : collected::stopped;
        objects[n_objects++] = const_cast<rp_object*>(object);
    }
    return collected::all;
}

} // namespace

extern "C" {

// The parent is read before `objects` is filled with -1, so a parent variable that is one of
// the entries keeps its handle: it is written back last.
void rp_query(const char* instance_name, const char* object_name, rp_object** parent, int capacity,
              rp_object** objects, int* n_objects, int* status) noexcept {
    *status = 0;
    rp_object* const parent_handle = parent ? *parent : nullptr;
    for (int i = 0; i < capacity; ++i)
        objects[i] = no_handle;
    *n_objects = 0;
    const rp::checked_request request = rp::check_request(
        rp::as_name(instance_name), rp::as_name(object_name), parent_handle, query_messages);
    if (request.status != rp::check_status::ok) {
        *status = static_cast<int>(request.status);
    } else if (collect(request.parent, rp::as_name(object_name), capacity, objects, *n_objects) ==
               collected::array_full) {
        rp::rp_message(rp::message::query_array_too_small, rp::as_name(object_name));
        *status = 6;
    }
    if (parent_handle)
        *parent = parent_handle;
}

} // extern "C"
