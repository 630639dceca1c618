// Where a new instance child goes so that children stay grouped by kind in template order.
#pragma once

#include "core/records.h"

#include <cstdint>
#include <string_view>

namespace rp {

// The number of `parent`'s children that stay in front of a new child named `name`: the
// runs of kinds that `template_parent` lists before `name`, then the run of `name` itself.
// A run ends at the first child out of order. Names compare without regard to case.
std::int32_t kind_position(const rp_object* template_parent, const rp_object* parent,
                           std::string_view name) noexcept;

} // namespace rp
