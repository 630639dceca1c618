// SPDX-License-Identifier: Apache-2.0
// The search of the transfer walk for the next pair of equal names among a parent's children.
#include "transfer/pair_walk.h"

#include "core/lookup.h"

#include <optional>

namespace rp {

// Past the sibling tried first, where core knows the children of the access child's name to
// stand as one run, that run's first child is the only place to look, and once a run has
// ended there is nothing more of that name; elsewhere the rest of the siblings are scanned.
// An access that names the kinds in the instance's order thus asks core once per kind.
object_pair search_pair(const rp_object* instance_parent, const rp_object* access_child,
                        rp_object* instance_child, const rp_object* template_root) noexcept {
    for (; access_child;
         access_child = access_child->next_sibling, instance_child = instance_parent->first_child) {
        if (!instance_child)
            continue;
        if (same_object_name(instance_child, access_child))
            return {instance_child, access_child};
        const bool fresh = instance_child == instance_parent->first_child;
        if (const std::optional<rp_object*> first =
                first_child_named(instance_parent, template_root, as_name(access_child->name))) {
            if (fresh && *first)
                return {*first, access_child};
            // The run has ended at `instance_child`, which therefore starts the run of its own
            // kind: the first child of the next access child's name, when it has that name.
            const rp_object* const next_access = access_child->next_sibling;
            if (!fresh && next_access && same_object_name(instance_child, next_access))
                return {instance_child, next_access};
            continue;
        }
        for (instance_child = instance_child->next_sibling; instance_child;
             instance_child = instance_child->next_sibling)
            if (same_object_name(instance_child, access_child))
                return {instance_child, access_child};
    }
    return {nullptr, nullptr};
}

} // namespace rp
