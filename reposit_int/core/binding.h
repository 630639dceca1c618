// SPDX-License-Identifier: Apache-2.0
// Template binding: accesses and instances give up their name copies for the template's
// own strings, so that later operations compare names by identity.
#pragma once

#include "core/records.h"

namespace rp {

// Gives `object` and its attributes the name strings of `template_object`. An object that
// already carries the template's string was bound before and costs nothing.
void bind_object(rp_object* object, const rp_object* template_object) noexcept;
// The same for an object whose attributes were made bound: only its own name is given up.
void bind_object_name(rp_object* object, const rp_object* template_object) noexcept;

// Sets the header's template from its root object's name and binds its whole tree. Charges
// go to the current counter, which the caller sets to the header's own.
void bind_tree(rp_access* access) noexcept;
void bind_tree(rp_instance* instance) noexcept;

// Binds every access and instance of the repository that is not settled yet: those appended
// since the last pass and any an earlier pass could not bind. Headers an earlier pass bound
// are left as they are: binding them again would change nothing. The current counter ends as
// a pass over every header would leave it.
void bind_all_definitions() noexcept;

// Binds a definition whose last line the reader has just read, while its records are still at
// hand, as the next pass would; settled, it takes no more of the pass's time. A definition the
// reader closes so can no longer change before the pass, and its template stays as it is.
void bind_read_definition(rp_access* access) noexcept;
void bind_read_definition(rp_instance* instance) noexcept;

// Keep the binding pass's place: a new header waits for the next pass, and a header about
// to be released, still linked, hands its place to its successor.
void await_binding(rp_access* access) noexcept;
void await_binding(rp_instance* instance) noexcept;
void leave_binding(const rp_access* access) noexcept;
void leave_binding(const rp_instance* instance) noexcept;

} // namespace rp
