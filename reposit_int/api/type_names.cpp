// SPDX-License-Identifier: Apache-2.0
// rp_type_name: an attribute type's keyword by its code, from the one table of the types.
#include "core/attribute_types.h"

#include "reposit_int/reposit_int.h"

extern "C" const char* rp_type_name(int type_code) noexcept {
    // The keywords are views of string literals, so each ends in a 0 byte.
    const rp::attribute_type* const type = rp::type_of(static_cast<std::int32_t>(type_code));
    return type ? type->keyword.data() : nullptr;
}
