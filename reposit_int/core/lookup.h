// Lookups by name, without regard to letter case: definitions, attributes, objects.
#pragma once

#include "core/records.h"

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

// The first attribute of `object` whose name is `name` by identity of the string. Inline:
// transfers ask it for every selected attribute of every object they serve.
inline rp_attribute* find_attribute_by_identity(const rp_object* object,
                                                const char* name) noexcept {
    for (rp_attribute* attribute = object->attributes; attribute; attribute = attribute->next)
        if (attribute->name == name)
            return attribute;
    return nullptr;
}

} // namespace rp
