// SPDX-License-Identifier: Apache-2.0
// rp_query: the handles of the objects of one kind in a parent's subtree, in walk order.
#include "reposit_int/reposit_int.h"

#include "core/lookup.h"
#include "core/names.h"
#include "core/walk.h"
#include "instances/parent_check.h"

namespace {

constexpr rp::check_messages query_messages{
    rp::message::query_no_such_instance,  rp::message::query_bad_parent,
    rp::message::query_no_such_object,    rp::message::query_root_kind,
    rp::message::query_wrong_parent_kind,
};

enum class collected { all, array_full, stopped };

// The objects a query examines, in walk order: the parent's subtree in preorder, the parent
// first. The walk ends at the end of that subtree: the kind check admits only parents of the
// kind's parent kind, so the parent's own matches all lie in it, and objects under later
// parents of that kind are not the parent's.
//
// Where the kind index knows the parent's children, it starts at the first child of the kind
// and stops after its run instead. The same objects come out: children stay grouped by kind,
// and in a tree that mirrors its template no object below a child is of the child's kind.
class candidates {
  public:
    candidates(rp_object* parent, const rp_object* kind) noexcept {
        if (const std::optional<rp_object*> first = rp::first_of_kind(parent, kind)) {
            at_ = *first;
            in_run_ = true;
        } else {
            at_ = parent;
            end_ = rp::after_subtree(parent);
        }
    }

    // The next object, or null after the last.
    rp_object* next(std::string_view name) noexcept {
        if (in_run_) {
            rp_object* const object = at_ && rp::same_name(at_->name, name) ? at_ : nullptr;
            at_ = object ? object->next_sibling : nullptr;
            return object;
        }
        for (; at_ != end_; at_ = rp::next_preorder(at_))
            if (rp::same_name(at_->name, name)) {
                rp_object* const object = at_;
                at_ = rp::next_preorder(at_);
                return object;
            }
        return nullptr;
    }

  private:
    rp_object* at_ = nullptr;
    const rp_object* end_ = nullptr;
    bool in_run_ = false;
};

// Stores the handles of the objects named `name` among the candidates, in walk order.
collected collect(rp_object* parent, const rp_object* kind, std::string_view name, int capacity,
                  rp_object** objects, int& n_objects) noexcept {
    candidates walk(parent, kind);
    while (rp_object* object = walk.next(name)) {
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
    *status = RP_STATUS_OK;
    rp_object* const parent_handle = parent ? *parent : nullptr;
    for (int i = 0; i < capacity; ++i)
        objects[i] = rp::no_handle();
    *n_objects = 0;
    const rp::checked_request request = rp::check_request(
        rp::as_name(instance_name), rp::as_name(object_name), parent_handle, query_messages);
    if (request.status != rp::check_status::ok) {
        *status = static_cast<int>(request.status);
    } else if (collect(request.parent, request.kind, rp::as_name(object_name), capacity, objects,
                       *n_objects) == collected::array_full) {
        rp::rp_message(rp::message::query_array_too_small, rp::as_name(object_name));
        *status = RP_QUERY_ARRAY_FULL;
    }
    if (parent_handle)
        *parent = parent_handle;
}

} // extern "C"
