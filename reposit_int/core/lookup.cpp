// Lookups by name, without regard to letter case: definitions, attributes, objects.
#include "core/lookup.h"

#include "core/indexes.h"
#include "core/lists.h"
#include "core/names.h"
#include "core/state.h"
#include "core/walk.h"

namespace rp {

// Each lookup asks its index first and walks only when the index declines.

rp_template* find_template(std::string_view name) noexcept {
    const std::optional<rp_template*> found = index::find_header<rp_template>(name);
    return found ? *found : find_by_name(state.templates, name);
}

rp_access* find_access(std::string_view name) noexcept {
    const std::optional<rp_access*> found = index::find_header<rp_access>(name);
    return found ? *found : find_by_name(state.accesses, name);
}

rp_instance* find_instance(std::string_view name) noexcept {
    const std::optional<rp_instance*> found = index::find_header<rp_instance>(name);
    return found ? *found : find_by_name(state.instances, name);
}

rp_template* find_template_by_root(std::string_view root_name) noexcept {
    if (const std::optional<rp_template*> found = index::find_template_by_root(root_name))
        return *found;
    for (rp_template* templ = state.templates; templ; templ = templ->next)
        if (templ->root && same_name(templ->root->name, root_name))
            return templ;
    return nullptr;
}

rp_attribute* find_attribute(const rp_object* object, std::string_view name) noexcept {
    return object ? find_by_name(object->attributes, name) : nullptr;
}

rp_object* find_object_from(rp_object* cursor, std::string_view name) noexcept {
    if (const std::optional<rp_object*> found = index::find_object_from(cursor, name))
        return *found;
    for (rp_object* object = cursor; object; object = next_preorder(object))
        if (same_name(object->name, name))
            return object;
    return nullptr;
}

} // namespace rp
