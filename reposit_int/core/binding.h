// Template binding: accesses and instances give up their name copies for the template's
// own strings, so that later operations compare names by identity.
#pragma once

#include "core/records.h"

namespace rp {

// Gives `object` and its attributes the name strings of `template_object`. An object that
// already carries the template's string was bound before and costs nothing.
void bind_object(rp_object* object, const rp_object* template_object) noexcept;

// Sets the header's template from its root object's name and binds its whole tree. Charges
// go to the current counter, which the caller sets to the header's own.
void bind_tree(rp_access* access) noexcept;
void bind_tree(rp_instance* instance) noexcept;

// Binds every access and instance of the repository, from earlier files and rp_new too.
void bind_all_definitions() noexcept;

} // namespace rp
