// SPDX-License-Identifier: Apache-2.0
// The walk of a transfer: instance and access objects in pairs of equal names, each pair
// before the pairs below it, access sibling order first, then instance sibling order.
#pragma once

#include "core/lookup.h"
#include "core/portability.h"
#include "core/records.h"

namespace rp {

struct object_pair {
    rp_object* instance;
    const rp_object* access;
};

// The first pair of equal names from `access_child` on, taking the instance children of
// `instance_parent` for each access child in turn: for `access_child` itself those after
// `previous` (the last pair's instance object, or null for all), for later ones all of them.
// Null when none. Out of line: next_pair tries the one pair that most calls find first.
object_pair search_pair(const rp_object* instance_parent, const rp_object* access_child,
                        const rp_object* previous, const rp_object* template_root) noexcept;

// search_pair, trying the instance child after `previous` itself first: a run of one kind
// pairs without a call.
inline object_pair next_pair(const rp_object* instance_parent, const rp_object* access_child,
                             const rp_object* previous, const rp_object* template_root) noexcept {
    rp_object* const candidate = previous ? previous->next_sibling : instance_parent->first_child;
    if (access_child && candidate && has_name(candidate, access_child->name))
        return {candidate, access_child};
    return search_pair(instance_parent, access_child, previous, template_root);
}

// Runs `act` on (`instance_object`, `access_object`) and then, for each child of the access
// object and within it each instance child of equal name, walks that pair the same way.
// The pending loops of the enclosing pairs are the parents of the current pair and its
// position among their children, so the walk keeps its place in the tree itself: no
// recursion and no stack to run out of, however deep the trees are.
template <class Action>
void walk_pairs(rp_object* instance_object, const rp_object* access_object,
                const rp_object* template_root, Action&& act) noexcept {
    object_pair at{instance_object, access_object};
    for (;;) {
        // The next sibling is usually the next object served: its record is on its way
        // while this one's attributes are.
        if (at.instance->next_sibling)
            prefetch(at.instance->next_sibling);
        act(at.instance, at.access);
        object_pair next{nullptr, nullptr};
        if (at.access->first_child && at.instance->first_child)
            next = next_pair(at.instance, at.access->first_child, nullptr, template_root);
        while (!next.instance) {
            if (at.instance == instance_object && at.access == access_object)
                return;
            rp_object* const parent = at.instance->parent;
            next = next_pair(parent, at.access, at.instance, template_root);
            at = {parent, at.access->parent};
        }
        at = next;
    }
}

} // namespace rp
