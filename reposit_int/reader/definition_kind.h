// The three kinds of definition a file can open, with their kind and end words.
#pragma once

#include <string_view>

namespace rp {

enum class definition_kind { none, template_kind, access_kind, instance_kind };

constexpr std::string_view kind_word(definition_kind kind) noexcept {
    switch (kind) {
    case definition_kind::template_kind:
        return "Template";
    case definition_kind::access_kind:
        return "Access";
    case definition_kind::instance_kind:
        return "Instance";
    default:
        return {};
    }
}

constexpr std::string_view end_word(definition_kind kind) noexcept {
    switch (kind) {
    case definition_kind::template_kind:
        return "EndTemplate";
    case definition_kind::access_kind:
        return "EndAccess";
    case definition_kind::instance_kind:
        return "EndInstance";
    default:
        return {};
    }
}

// The skip level that passes over the rest of a rejected definition of `kind`.
constexpr int skip_definition_level(definition_kind kind) noexcept {
    return -static_cast<int>(kind);
}

} // namespace rp
