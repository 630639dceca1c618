// SPDX-License-Identifier: Apache-2.0
// Numbered diagnostics written to the message file.
#pragma once

#include <cstdint>
#include <string_view>

namespace rp {

// The catalogue's codes, named after the failure each reports.
enum class message : std::uint32_t {
    cannot_open_definition = 2,
    unknown_class_token = 11,
    missing_object = 12,
    missing_end_object = 13,
    attribute_outside_object = 14,
    missing_end_definition = 15,
    misplaced_end = 16,
    no_name = 17,
    object_outside_definition = 18,
    already_defined = 19,
    same_root_as_template = 20,
    second_root_object = 21,
    object_already_defined = 22,
    attribute_already_exists = 23,
    no_template_with_root = 24,
    no_such_template_object = 25,
    hierarchy_mismatch = 26,
    no_such_template_attribute = 27,
    cannot_open_dump = 31,
    new_no_such_template = 36,
    new_instance_exists = 37,
    delete_no_such_instance = 46,
    allocate_no_such_instance = 51,
    allocate_bad_parent = 52,
    allocate_no_such_object = 53,
    allocate_root_kind = 54,
    allocate_wrong_parent_kind = 55,
    query_no_such_instance = 61,
    query_bad_parent = 62,
    query_no_such_object = 63,
    query_root_kind = 64,
    query_wrong_parent_kind = 65,
    query_array_too_small = 66,
    put_no_such_instance = 71,
    put_no_such_access = 72,
    put_different_roots = 73,
    get_no_such_instance = 81,
    get_no_such_access = 82,
    get_different_roots = 83,
    size_no_such_instance = 91,
    size_no_such_access = 92,
    size_different_roots = 93,
    save_cannot_write = 101,
    save_no_such_instance = 102,
    restore_cannot_read = 111,
    restore_malformed = 112,
    restore_no_such_template = 113,
    restore_object_does_not_fit = 114,
    restore_attribute_does_not_fit = 115,
    restore_instance_exists = 116,
};

// Appends message `code` to the message file. Writes nothing while no message file is
// open or when `code` is outside the catalogue. `line` and `file_name` are printed only by
// the reading codes; the texts are read during the call only. Each message is flushed once
// it is complete.
void rp_message(std::uint32_t code, std::uint32_t line, std::string_view file_name,
                std::string_view subject, std::string_view context) noexcept;

inline void rp_message(message code, std::uint32_t line, std::string_view file_name,
                       std::string_view subject, std::string_view context) noexcept {
    rp_message(static_cast<std::uint32_t>(code), line, file_name, subject, context);
}

// Message of an operation that has no line or file: only subject and context.
inline void rp_message(message code, std::string_view subject,
                       std::string_view context = {}) noexcept {
    rp_message(code, 0, {}, subject, context);
}

} // namespace rp
