// SPDX-License-Identifier: Apache-2.0
// The preorder walk: child first, else next sibling, else the next sibling of the nearest
// ancestor that has one. It does not stop at the end of the subtree it started in.
#pragma once

#include "core/names.h"
#include "core/records.h"

#include <string_view>

namespace rp {

struct preorder_step {
    rp_object* next; // null when the walk has passed the root
    int rise;        // 0: went to the first child; 1: to the next sibling; k + 1: climbed k levels
};

inline preorder_step step_preorder(const rp_object* object) noexcept {
    if (object->first_child)
        return {object->first_child, 0};
    int rise = 1;
    for (const rp_object* at = object; at; at = at->parent, ++rise)
        if (at->next_sibling)
            return {at->next_sibling, rise};
    return {nullptr, rise};
}

inline rp_object* next_preorder(const rp_object* object) noexcept {
    return step_preorder(object).next;
}

// The object after the last one of `object`'s subtree in preorder (null at the tree's end).
inline rp_object* after_subtree(const rp_object* object) noexcept {
    for (const rp_object* at = object; at; at = at->parent)
        if (at->next_sibling)
            return at->next_sibling;
    return nullptr;
}

// The first object named `name` in preorder from `at` on, stopping at `end`, or null; `at`
// moves on past it.
inline rp_object* next_named_in_preorder(rp_object*& at, const rp_object* end,
                                         std::string_view name) noexcept {
    for (; at != end; at = next_preorder(at))
        if (same_name(at->name, name)) {
            rp_object* const object = at;
            at = next_preorder(at);
            return object;
        }
    return nullptr;
}

} // namespace rp
