// SPDX-License-Identifier: Apache-2.0
// Where a new instance child goes so that children stay grouped by kind in template order.
#pragma once

#include "core/constructors.h"
#include "core/records.h"

#include <cstdint>
#include <string_view>

namespace rp {

// The number of `parent`'s children that stay in front of a new child named `name`: the
// runs of kinds that `template_parent` lists before `name`, then the run of `name` itself.
// A run ends at the first child out of order. Names compare without regard to case.
std::int32_t kind_position(const rp_object* template_parent, const rp_object* parent,
                           std::string_view name) noexcept;

// A new child named `name` of instance object `parent`, of the kind of template object
// `kind`, at the position kind_position gives, charged to `owner`, the instance it grows;
// `template_parent` is the template object of `parent`'s kind. Every instance child is made this
// way, so children stay grouped by kind in template order and the kind index can say where the run
// of a kind ends. `kind` is its counterpart, and it carries unset attributes as `attributes` says
// (see object_origin); null when the heap runs out (nothing is kept).
rp_object* make_kind_child(memory::owner owner, rp_object* parent, const rp_object* template_parent,
                           const rp_object* kind, std::string_view name,
                           unset_attributes attributes = unset_attributes::none) noexcept;

} // namespace rp
