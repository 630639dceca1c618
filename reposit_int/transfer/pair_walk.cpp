// SPDX-License-Identifier: Apache-2.0
// The search of the transfer walk for the next pair of equal names among a parent's children.
#include "transfer/pair_walk.h"

namespace rp {

object_pair search_pair(const rp_object* instance_parent, const rp_object* access_child,
                        const rp_object* previous, const rp_object* template_root) noexcept {
    for (; access_child; access_child = access_child->next_sibling, previous = nullptr)
        if (rp_object* const instance_child =
                next_child_named(instance_parent, previous, access_child->name, template_root))
            return {instance_child, access_child};
    return {nullptr, nullptr};
}

} // namespace rp
