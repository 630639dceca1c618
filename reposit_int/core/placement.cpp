// SPDX-License-Identifier: Apache-2.0
// Where a new instance child goes so that children stay grouped by kind in template order.
#include "core/placement.h"

#include "core/constructors.h"
#include "core/names.h"
#include "index/indexes.h"

namespace rp {

std::int32_t kind_position(const rp_object* template_parent, const rp_object* parent,
                           std::string_view name) noexcept {
    std::int32_t position = 0;
    const rp_object* child = parent->first_child;
    const auto pass_run_of = [&](std::string_view kind) {
        while (child && same_name(child->name, kind)) {
            ++position;
            child = child->next_sibling;
        }
    };
    for (const rp_object* kind = template_parent ? template_parent->first_child : nullptr;
         kind && !same_name(kind->name, name); kind = kind->next_sibling)
        pass_run_of(kind->name);
    pass_run_of(name);
    return position;
}

rp_object* make_kind_child(memory::owner owner, rp_object* parent, const rp_object* template_parent,
                           const rp_object* kind, std::string_view name,
                           unset_attributes attributes) noexcept {
    const std::optional<rp_object*> indexed =
        index::kind_insertion_point(parent, template_parent, kind);
    rp_object* const before =
        indexed ? *indexed
                : child_at_position(parent, kind_position(template_parent, parent, name));
    // A kind that is not a child of the parent's kind places nothing the index can follow.
    const bool of_parent_kind = kind && kind->parent == template_parent;
    return make_child_after(owner, parent, before, name, of_parent_kind ? kind : nullptr,
                            {kind, attributes});
}

} // namespace rp
