// SPDX-License-Identifier: Apache-2.0
// The state machine that turns the lines of one definition file into repository records.
#pragma once

#include "reader/definition_kind.h"
#include "reader/tokenizer.h"

#include "core/constructors.h"
#include "core/messages.h"
#include "core/records.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace rp {

class definition_reader {
  public:
    explicit definition_reader(std::string_view path) noexcept : path_(path) {}

    // Handles the lines of a batch in order: counts each and applies it. False when the heap
    // could not supply a line's record: then that line left no trace, not even in the line
    // count, and the file is to be taken as ending before it.
    bool handle_lines(std::span<const line_tokens> lines) noexcept;

    // Whether any line was reported.
    bool reported() const noexcept { return reported_; }

    // Whether the reading stopped for want of memory.
    bool out_of_memory() const noexcept { return out_of_memory_; }

  private:
    bool handle_line(const line_tokens& tokens) noexcept;
    // Fetches ahead what the line's lookups will read, for a line a few ahead of the one
    // applied; `after` is the line class of the line before it.
    static void look_ahead(const line_tokens& tokens, line_class after) noexcept;
    void apply(const line_tokens& tokens) noexcept;
    void on_header(definition_kind kind, std::string_view name) noexcept;
    void on_object(std::string_view name) noexcept;
    void on_end(definition_kind kind) noexcept;
    void on_end_object() noexcept;
    void on_attribute(const line_tokens& tokens) noexcept;

    // The checks of an object line; false when it is rejected (after its message).
    bool accept_object(std::string_view name) noexcept;
    rp_template* template_by_root(std::string_view name) const noexcept;
    static constexpr std::int64_t unknown_size = std::numeric_limits<std::int64_t>::max();
    static const rp_object* find_object_in(const rp_object* root, std::int64_t objects,
                                           std::string_view name) noexcept;
    void create_object(std::string_view name) noexcept;
    rp_object* make_object(std::string_view name) noexcept;
    void note_bound_template() noexcept;
    // Appends a header of `kind` and makes it the current one of its kind; false, with nothing
    // changed, when the heap has no room for it.
    bool append_header(definition_kind kind, std::string_view name) noexcept;
    void reject_object() noexcept { skip_level_ = open_objects_; }
    void bind_closed_object() noexcept;
    void bind_ended_definition() noexcept;
    const rp_attribute* counterpart_attribute(std::string_view name) noexcept;
    attribute_tail* current_tail() noexcept;

    bool definition_exists(definition_kind kind, std::string_view name) const noexcept;
    // The current header of `kind` in this call: its name and root link, if any.
    const char* current_name(definition_kind kind) const noexcept;
    rp_object** current_root(definition_kind kind) noexcept;
    // The open definition, which owns every record the lines make: the current header of the
    // open kind, made in this call (a line makes no record otherwise).
    memory::owner open_definition() const noexcept;

    void report(message code, std::string_view subject, std::string_view context = {}) noexcept;

    std::string_view path_;
    bool reported_ = false;
    bool out_of_memory_ = false;
    int skip_level_ = 0;
    std::int32_t open_objects_ = 0;
    std::int64_t objects_made_ = 0;     // of the definition being read
    std::int64_t template_objects_ = 0; // of current_template_, as far as it was read
    bool root_expected_ = false;
    rp_template* current_template_ = nullptr;
    rp_access* current_access_ = nullptr;
    rp_instance* current_instance_ = nullptr;
    rp_object* current_object_ = nullptr;
    rp_template* bound_template_ = nullptr;
    const rp_object* counterpart_ = nullptr;
    // The attribute of `counterpart_` that the last attribute line of its object named.
    struct attribute_hint {
        const rp_object* of = nullptr;
        const rp_attribute* attribute = nullptr;
    } last_counterpart_attribute_;
    // The tail of the attributes of `tail_of_`, as the last attribute line left it.
    const rp_object* tail_of_ = nullptr;
    attribute_tail tail_;
};

} // namespace rp
