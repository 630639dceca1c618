// Where a new instance child goes so that children stay grouped by kind in template order.
#include "core/placement.h"

#include "core/names.h"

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

} // namespace rp
