// Lookups by name, without regard to letter case: definitions, attributes, objects.
#include "core/lookup.h"

#include "core/lists.h"
#include "core/names.h"
#include "core/state.h"
#include "core/walk.h"

namespace rp {

rp_template* find_template(std::string_view name) noexcept {
    return find_by_name(state.templates, name);
}

rp_access* find_access(std::string_view name) noexcept {
    return find_by_name(state.accesses, name);
}

rp_instance* find_instance(std::string_view name) noexcept {
    return find_by_name(state.instances, name);
}

rp_template* find_template_by_root(std::string_view root_name) noexcept {
    for (rp_template* templ = state.templates; templ; templ = templ->next)
        if (templ->root && same_name(templ->root->name, root_name))
            return templ;
    return nullptr;
}

rp_attribute* find_attribute(const rp_object* object, std::string_view name) noexcept {
    return object ? find_by_name(object->attributes, name) : nullptr;
}

rp_object* find_object_from(rp_object* cursor, std::string_view name) noexcept {
    for (rp_object* object = cursor; object; object = next_preorder(object))
        if (same_name(object->name, name))
            return object;
    return nullptr;
}

rp_attribute* find_attribute_by_identity(const rp_object* object, const char* name) noexcept {
    for (rp_attribute* attribute = object->attributes; attribute; attribute = attribute->next)
        if (attribute->name == name)
            return attribute;
    return nullptr;
}

} // namespace rp
