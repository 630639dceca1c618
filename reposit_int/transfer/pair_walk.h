// The walk of a transfer: instance and access objects in pairs of equal names, each pair
// before the pairs below it, access sibling order first, then instance sibling order.
#pragma once

#include "core/names.h"
#include "core/portability.h"
#include "core/records.h"

namespace rp {

struct object_pair {
    rp_object* instance;
    const rp_object* access;
};

// The first pair of equal names from (`access_child`, `instance_child`) on, taking the
// instance children of `instance_parent` for each access child in turn. Null when none.
inline object_pair next_pair(const rp_object* instance_parent, const rp_object* access_child,
                             rp_object* instance_child) noexcept {
    for (; access_child;
         access_child = access_child->next_sibling, instance_child = instance_parent->first_child)
        for (; instance_child; instance_child = instance_child->next_sibling)
            if (instance_child->name == access_child->name || // bound: the template's string
                same_name(as_name(instance_child->name), as_name(access_child->name)))
                return {instance_child, access_child};
    return {nullptr, nullptr};
}

// Runs `act` on (`instance_object`, `access_object`) and then, for each child of the access
// object and within it each instance child of equal name, walks that pair the same way.
// The pending loops of the enclosing pairs are the parents of the current pair and its
// position among their children, so the walk keeps its place in the tree itself: no
// recursion and no stack to run out of, however deep the trees are.
template <class Action>
void walk_pairs(rp_object* instance_object, const rp_object* access_object, Action&& act) noexcept {
    object_pair at{instance_object, access_object};
    for (;;) {
        // The next sibling is usually the next object served: its record is on its way
        // while this one's attributes are.
        if (at.instance->next_sibling)
            prefetch(at.instance->next_sibling);
        act(at.instance, at.access);
        object_pair next{nullptr, nullptr};
        if (at.access->first_child && at.instance->first_child)
            next = next_pair(at.instance, at.access->first_child, at.instance->first_child);
        while (!next.instance) {
            if (at.instance == instance_object && at.access == access_object)
                return;
            rp_object* const parent = at.instance->parent;
            next = next_pair(parent, at.access, at.instance->next_sibling);
            at = {parent, at.access->parent};
        }
        at = next;
    }
}

// walk_pairs with an action on objects that takes the three transfer sets along.
template <auto object_action, class Ints, class Reals, class Chars>
void walk_with_sets(rp_object* instance_object, const rp_object* access_object, Ints& ints,
                    Reals& reals, Chars& chars) noexcept {
    walk_pairs(instance_object, access_object,
               [&](rp_object* i, const rp_object* a) { object_action(i, a, ints, reals, chars); });
}

} // namespace rp
