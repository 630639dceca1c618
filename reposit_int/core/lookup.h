// SPDX-License-Identifier: Apache-2.0
// Lookups by name, without regard to letter case: definitions, attributes, objects.
#pragma once

#include "core/records.h"

#include <optional>
#include <span>
#include <string_view>

namespace rp {

rp_template* find_template(std::string_view name) noexcept;
rp_access* find_access(std::string_view name) noexcept;
rp_instance* find_instance(std::string_view name) noexcept;

// The first template whose root object carries `root_name`; templates without a root are
// passed over.
rp_template* find_template_by_root(std::string_view root_name) noexcept;

rp_attribute* find_attribute(const rp_object* object, std::string_view name) noexcept;

// The first object named `name` in the preorder walk that starts at `cursor` itself; the
// walk goes on past the end of `cursor`'s subtree to the end of the tree.
rp_object* find_object_from(rp_object* cursor, std::string_view name) noexcept;
const rp_object* find_object_from(const rp_object* cursor, std::string_view name) noexcept;

// Whether `handle` is the address of an object of the tree under `root`. Only addresses are
// compared, so any value is safe to ask about.
bool holds_object(const rp_object* root, const rp_object* handle) noexcept;

// The list link that refers to `instance`, which is in the instance list.
rp_instance*& link_to(const rp_instance* instance) noexcept;

// The first child of instance object `parent` of template object `kind` (null when it has
// none), when its children are known to stand grouped by kind in template order, so that
// the children of that kind follow it as one run; nothing when that is not known.
std::optional<rp_object*> first_of_kind(const rp_object* parent, const rp_object* kind) noexcept;

// The first child of instance object `parent` whose name equals `name` without regard to
// letter case (null when it has none), when the children of that name are known to stand
// as one run from it; nothing when that is not known. `template_root` is the root of the
// instance's template.
std::optional<rp_object*> first_child_named(const rp_object* parent, const rp_object* template_root,
                                            std::string_view name) noexcept;

// Whether every object of the tree under `root` is known to carry its template object's
// string; false where that is not known.
bool fully_bound(const rp_object* root) noexcept;

// The objects of the tree under `root` that carry the name string `name`, in no particular
// order, when every object of that tree is known to be bound and `template_root`'s tree to
// have unique names (so that equal text means the same string); nothing when that is not
// known. Valid until the repository next changes.
std::optional<std::span<rp_object* const>>
bound_objects(const rp_object* root, const rp_object* template_root, const char* name) noexcept;

// find_attribute_by_identity past the first few attributes of `object`, from `from` on: asks
// the index of long lists, or walks on.
rp_attribute* find_long_list_attribute(const rp_object* object, rp_attribute* from,
                                       const char* name, const rp_attribute* after) noexcept;

// The first attribute of `object` whose name is `name` by identity of the string. `after`,
// when not null, is an attribute of `object` that the one wanted likely follows: a selection
// in the instance's own order then finds each in one step. Inline: transfers ask it for
// every selected attribute of every object they serve, and most objects have a few
// attributes, which a walk passes quickest.
inline rp_attribute* find_attribute_by_identity(const rp_object* object, const char* name,
                                                const rp_attribute* after = nullptr) noexcept {
    constexpr int walked = 8;
    rp_attribute* attribute = object->attributes;
    for (int step = 0; attribute && step < walked; ++step, attribute = attribute->next)
        if (attribute->name == name)
            return attribute;
    return attribute ? find_long_list_attribute(object, attribute, name, after) : nullptr;
}

} // namespace rp
