// SPDX-License-Identifier: Apache-2.0
// What differs between two dumps, by the path of each definition, object and attribute.
#pragma once

#include "dump_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reposit_tool {

enum class change {
    added,           // a definition, object or attribute only the second dump has
    removed,         // one only the first dump has
    value,           // an instance attribute's value
    type,            // an attribute's type keyword
    memory,          // a definition's memory figure
    total,           // the total line
    child_order,     // the same children, in another order
    attribute_order, // the same attributes, in another order
};

// One difference. `side` and `object` locate it in the first dump, or in the second for
// `added`; the attributes compared are `before` and `after`.
struct difference {
    change what = change::value;
    const dump_model* side = nullptr;
    std::optional<std::uint32_t> definition; // index in side->definitions
    std::optional<std::uint32_t> object;     // index in side->objects
    std::optional<std::string_view> attribute;
    const dump_attribute* before = nullptr;
    const dump_attribute* after = nullptr;
    std::int32_t before_figure = 0, after_figure = 0; // memory and total
};

// Definitions are matched by kind and name, objects by name and position among the siblings
// of that name, attributes by name. Differences come in the first dump's order.
std::vector<difference> diff_dumps(const dump_model& a, const dump_model& b);

// "Instance V2/Engine/Cylinder[2]/bore: 8.6200e-02 -> 8.6300e-02", one line each.
std::string diff_text(const std::vector<difference>& differences, const dump_model& a,
                      const dump_model& b);
// The same as a JSON object (docs/json.md).
std::string diff_json(const std::vector<difference>& differences, const dump_model& a,
                      const dump_model& b);

} // namespace reposit_tool
