// SPDX-License-Identifier: Apache-2.0
// The memory of each object of a dump and of its subtree, as the library charges it.
#include "dump_memory.h"

namespace reposit_tool {

namespace {

// Templates own the names of their objects and attributes; accesses and instances share them.
struct record_sizes {
    std::int64_t object, attribute;
    bool named;
};
constexpr record_sizes template_records{49, 41, true};
constexpr record_sizes shared_records{48, 40, false};

// A String holds its characters and a terminating zero; arrays 4 or 8 bytes an element.
std::int64_t value_bytes(const dump_attribute& a) {
    if (a.state != value_state::present || a.count == 0)
        return 0;
    const std::int64_t n = a.count;
    switch (a.type) {
    case value_type::integer:
    case value_type::enumeration:
    case value_type::real:
        return 0; // in the attribute record
    case value_type::string:
        return n + 1;
    case value_type::intarray:
        return n * 4;
    case value_type::realarray:
        return n * 8;
    }
    return 0;
}

std::int64_t bytes_of(const dump_model& model, const dump_object& o, const record_sizes& sizes) {
    std::int64_t bytes = sizes.object + (sizes.named ? std::int64_t(o.name.size()) : 0);
    for (const dump_attribute& a : model.attributes_of(o))
        bytes += sizes.attribute + (sizes.named ? std::int64_t(a.name.size()) : 0) + value_bytes(a);
    return bytes;
}

} // namespace

object_memory::object_memory(const dump_model& model) : before_(model.objects.size() + 1, 0) {
    for (const dump_definition& d : model.definitions) {
        const record_sizes& sizes =
            d.kind == definition_kind::template_definition ? template_records : shared_records;
        for (std::uint32_t i = d.first_object; i < d.first_object + d.object_count; ++i)
            before_[i + 1] = bytes_of(model, model.objects[i], sizes);
    }
    for (std::size_t i = 1; i < before_.size(); ++i)
        before_[i] += before_[i - 1];
}

} // namespace reposit_tool
