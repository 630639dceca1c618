// SPDX-License-Identifier: Apache-2.0
// The search of the transfer walk for the next pair of equal names among a parent's children.
#include "transfer/pair_walk.h"

namespace rp {

// Once the children of `access_child`'s name have run out, the child after the last of them
// likely has the next access child's name.
object_pair search_pair(const rp_object* instance_parent, const rp_object* access_child,
                        const rp_object* previous, const rp_object* template_root) noexcept {
    if (!access_child)
        return {nullptr, nullptr};
    if (rp_object* const instance_child =
            next_child_named(instance_parent, previous, access_child->name, template_root))
        return {instance_child, access_child};
    for (access_child = access_child->next_sibling; access_child;
         access_child = access_child->next_sibling)
        if (rp_object* const instance_child =
                first_child_named(instance_parent, access_child->name, template_root, previous))
            return {instance_child, access_child};
    return {nullptr, nullptr};
}

} // namespace rp
