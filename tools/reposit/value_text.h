// SPDX-License-Identifier: Apache-2.0
// A present instance value as text, with the caller's forms for reals, Strings and Missing
// elements: the one walk over a value that the JSON form and the differences share.
#pragma once

#include "dump_model.h"
#include "number_text.h"

#include <string>
#include <string_view>

namespace reposit_tool {

// `real(out, value)` and `text(out, bytes)` write a real and a String; array elements are
// separated by `separator`, and a Missing element is `missing`.
template <class Real, class Text>
void append_present_value(std::string& out, const dump_model& model, const dump_attribute& a,
                          std::string_view missing, std::string_view separator, Real&& real,
                          Text&& text) {
    switch (a.type) {
    case value_type::integer:
    case value_type::enumeration:
        append_int(out, static_cast<std::int32_t>(a.scalar));
        return;
    case value_type::real:
        real(out, a.scalar);
        return;
    case value_type::string:
        text(out, model.text_of(a));
        return;
    case value_type::intarray:
    case value_type::realarray:
        break;
    }
    out += '[';
    for (std::size_t i = 0; i < a.count; ++i) {
        if (i > 0)
            out += separator;
        if (a.type == value_type::intarray) {
            const std::int32_t element = model.integers_of(a)[i];
            if (element == missing_int)
                out += missing;
            else
                append_int(out, element);
        } else if (const real_element element = model.reals_of(a)[i]; element.missing) {
            out += missing;
        } else {
            real(out, element.value);
        }
    }
    out += ']';
}

} // namespace reposit_tool
