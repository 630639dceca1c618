// SPDX-License-Identifier: Apache-2.0
// The state machine that turns the lines of one definition file into repository records.
#include "reader/definition_reader.h"

#include "core/binding.h"
#include "core/constructors.h"
#include "core/lookup.h"
#include "core/names.h"
#include "core/placement.h"
#include "core/policy.h"
#include "core/state.h"

namespace rp {

namespace {

definition_kind header_kind(line_class kind) noexcept {
    switch (kind) {
    case line_class::template_header:
    case line_class::end_template:
        return definition_kind::template_kind;
    case line_class::access_header:
    case line_class::end_access:
        return definition_kind::access_kind;
    case line_class::instance_header:
    case line_class::end_instance:
        return definition_kind::instance_kind;
    default:
        return definition_kind::none;
    }
}

template <class Header> const char* name_of(const Header* header) noexcept {
    return header ? header->name : "";
}

// A header just appended becomes `current`; false, with nothing changed, when there is none.
template <class Header> bool open_header(Header* header, Header*& current) noexcept {
    if (!header)
        return false;
    current = header;
    return true;
}

} // namespace

bool definition_reader::handle_lines(std::span<const line_tokens> lines) noexcept {
    // A header's lookups and its entry's insertion land on slots anywhere in tables as large
    // as the repository: fetched a few lines ahead, they are at hand when the line is applied.
    constexpr std::size_t lines_ahead = policy::lines_looked_ahead;
    std::size_t seen = 0;
    line_class before = line_class::blank;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        for (; seen < lines.size() && seen < at + lines_ahead; ++seen) {
            look_ahead(lines[seen], before);
            before = lines[seen].kind == line_class::blank ? before : lines[seen].kind;
        }
        if (!handle_line(lines[at]))
            return false;
    }
    return true;
}

void definition_reader::look_ahead(const line_tokens& tokens, line_class after) noexcept {
    if (tokens.name.empty())
        return;
    switch (tokens.kind) {
    case line_class::template_header:
        expect_definition<rp_template>(tokens.name);
        return;
    case line_class::access_header:
        expect_definition<rp_access>(tokens.name);
        return;
    case line_class::instance_header:
        expect_definition<rp_instance>(tokens.name);
        return;
    case line_class::object:
        if (after == line_class::template_header)
            expect_template_root(tokens.name);
        return;
    default:
        return;
    }
}

bool definition_reader::handle_line(const line_tokens& tokens) noexcept {
    ++state.reader.line_counter;
    apply(tokens);
    if (out_of_memory_)
        --state.reader.line_counter;
    return !out_of_memory_;
}

void definition_reader::apply(const line_tokens& tokens) noexcept {
    switch (tokens.kind) {
    case line_class::blank:
        return;
    case line_class::unknown:
        report(message::unknown_class_token, tokens.class_token);
        return;
    case line_class::template_header:
    case line_class::access_header:
    case line_class::instance_header:
        on_header(header_kind(tokens.kind), tokens.name);
        return;
    case line_class::object:
        on_object(tokens.name);
        return;
    case line_class::end_template:
    case line_class::end_access:
    case line_class::end_instance:
        on_end(header_kind(tokens.kind));
        return;
    case line_class::end_object:
        on_end_object();
        return;
    case line_class::attribute:
        on_attribute(tokens);
        return;
    }
}

void definition_reader::on_header(definition_kind kind, std::string_view name) noexcept {
    skip_level_ = 0;
    const std::string_view word = kind_word(kind);
    if (name.empty()) {
        report(message::no_name, word);
        skip_level_ = skip_definition_level(kind);
        return;
    }
    if (definition_exists(kind, name)) {
        report(message::already_defined, word, name);
        skip_level_ = skip_definition_level(kind);
        return;
    }
    // The header comes first: without it the line leaves no trace, not even the report of
    // the definition it would have closed.
    if (!append_header(kind, name)) {
        out_of_memory_ = true;
        return;
    }
    if (state.reader.open_kind != definition_kind::none)
        report(message::missing_end_definition, kind_word(state.reader.open_kind));
    open_objects_ = 0;
    objects_made_ = 0;
    if (kind == definition_kind::template_kind)
        template_objects_ = 0;
    root_expected_ = true;
    state.reader.open_kind = kind;
}

bool definition_reader::append_header(definition_kind kind, std::string_view name) noexcept {
    switch (kind) {
    case definition_kind::template_kind:
        return open_header(append_template(name), current_template_);
    case definition_kind::access_kind:
        return open_header(append_access(name), current_access_);
    default:
        return open_header(append_instance(name), current_instance_);
    }
}

void definition_reader::on_object(std::string_view name) noexcept {
    ++open_objects_;
    if (skip_level_ != 0)
        return;
    if (accept_object(name))
        create_object(name);
    else
        reject_object();
}

bool definition_reader::accept_object(std::string_view name) noexcept {
    const definition_kind kind = state.reader.open_kind;
    // A definition left open by an earlier call has no header here: objects at the start
    // of this file are outside any definition of this file and never join the old one.
    if (kind == definition_kind::none || !current_root(kind) ||
        (!root_expected_ && !current_object_)) {
        report(message::object_outside_definition, "Object", name);
        return false;
    }
    if (name.empty()) {
        report(message::no_name, "Object");
        return false;
    }
    const std::string_view word = kind_word(kind);
    if (kind == definition_kind::template_kind) {
        if (root_expected_ && find_template_by_root(name)) {
            report(message::same_root_as_template, word, current_template_->name);
            return false;
        }
        if (find_object_in(current_template_->root, objects_made_, name)) {
            report(message::object_already_defined, word, current_template_->name);
            return false;
        }
    }
    if (kind == definition_kind::access_kind &&
        find_object_in(current_access_->root, objects_made_, name)) {
        report(message::object_already_defined, word, current_access_->name);
        return false;
    }
    if (!root_expected_ && open_objects_ == 1) {
        report(message::second_root_object, word, current_name(kind));
        return false;
    }
    if (kind == definition_kind::template_kind)
        return true;
    if (root_expected_) {
        bound_template_ = template_by_root(name);
        if (!bound_template_) {
            report(message::no_template_with_root, word, name);
            return false;
        }
        counterpart_ = bound_template_->root;
        return true;
    }
    const rp_object* found = find_object_in(
        bound_template_->root,
        bound_template_ == current_template_ ? template_objects_ : unknown_size, name);
    if (!found) {
        report(message::no_such_template_object, name, bound_template_->name);
        return false;
    }
    if (!found->parent || !same_name(found->parent->name, current_object_->name)) {
        report(message::hierarchy_mismatch, name, bound_template_->name);
        return false;
    }
    counterpart_ = found;
    return true;
}

// A tree this reader is making, or made, and the number of its objects, walked when it is
// small; the lookup asks the indexes otherwise.
const rp_object* definition_reader::find_object_in(const rp_object* root, std::int64_t objects,
                                                   std::string_view name) noexcept {
    return objects < policy::kept_tree_objects ? find_object_in_small_tree(root, name)
                                               : find_object_from(root, name);
}

// The template whose root object is named `name`. An access or instance mostly follows the
// template it views, or another definition of that template, so those answer first: no two
// templates share a root name, so the one found is the one a search would find.
rp_template* definition_reader::template_by_root(std::string_view name) const noexcept {
    for (rp_template* recent : {bound_template_, current_template_})
        if (recent && recent->root && same_name(recent->root->name, name))
            return recent;
    return find_template_by_root(name);
}

void definition_reader::create_object(std::string_view name) noexcept {
    rp_object* const object = make_object(name);
    if (!object) {
        out_of_memory_ = true;
        return;
    }
    if (root_expected_) {
        *current_root(state.reader.open_kind) = object;
        note_bound_template();
        root_expected_ = false;
    }
    current_object_ = object;
    ++objects_made_;
    if (state.reader.open_kind == definition_kind::template_kind)
        template_objects_ = objects_made_;
}

// An access or instance object spelt as its template object carries that object's string from
// the start; see object_origin.
rp_object* definition_reader::make_object(std::string_view name) noexcept {
    const bool of_template = state.reader.open_kind == definition_kind::template_kind;
    const object_origin origin{of_template ? nullptr : counterpart_};
    if (root_expected_)
        return make_root_object(open_definition(), name, origin);
    if (state.reader.open_kind == definition_kind::instance_kind) {
        // The checks made the counterpart a child of the current object's template object,
        // and template names are unique: its parent is that template object.
        return make_kind_child(open_definition(), current_object_, counterpart_->parent,
                               counterpart_, name);
    }
    return make_child_object(open_definition(), current_object_, name, append_position, origin);
}

// An access or instance whose root was accepted names the template it is made for, which
// spares the binding pass a search when the root carries that template's string.
void definition_reader::note_bound_template() noexcept {
    if (state.reader.open_kind == definition_kind::access_kind)
        current_access_->templ = bound_template_;
    else if (state.reader.open_kind == definition_kind::instance_kind)
        current_instance_->templ = bound_template_;
}

void definition_reader::on_end(definition_kind kind) noexcept {
    if (skip_level_ == 0) {
        if (open_objects_ < 0)
            report(message::missing_object, kind_word(kind), current_name(kind));
        if (open_objects_ > 0)
            report(message::missing_end_object, kind_word(kind), current_name(kind));
        if (state.reader.open_kind != kind)
            report(message::misplaced_end, end_word(kind));
        else
            bind_ended_definition();
    }
    state.reader.open_kind = definition_kind::none;
    skip_level_ = 0;
    current_object_ = nullptr;
}

void definition_reader::on_end_object() noexcept {
    if (skip_level_ != 0) {
        // Only a rejected object (a positive level) ends at its own EndObject; a skipped
        // definition is passed over up to its end line.
        if (skip_level_ > 0 && skip_level_ == open_objects_)
            skip_level_ = 0;
        --open_objects_;
        return;
    }
    if (open_objects_ <= 0)
        report(message::misplaced_end, "EndObject");
    if (open_objects_ > 0 && !root_expected_)
        bind_closed_object();
    if (current_object_ && current_object_->parent) {
        current_object_ = current_object_->parent;
        if (state.reader.open_kind != definition_kind::template_kind && counterpart_)
            counterpart_ = counterpart_->parent;
    }
    --open_objects_;
}

// The definition that just ended with its own end line, made in this call: an access or
// instance is bound now, while its records are at hand.
void definition_reader::bind_ended_definition() noexcept {
    if (state.reader.open_kind == definition_kind::access_kind && current_access_)
        bind_read_definition(current_access_);
    else if (state.reader.open_kind == definition_kind::instance_kind && current_instance_)
        bind_read_definition(current_instance_);
}

// The object closed is the current one, of the definition being read (its root is accepted and
// an object is open), and none of its lines is still to come. An access or instance object
// takes its template object's name string now, from the counterpart at hand (its attributes
// were made with their template's strings), so that the binding pass has nothing left to
// search for. Until then messages show the name as the file spells it. A root stays current
// after its end line, but no later line of its definition reaches it by name. An object left
// open is bound by the pass.
void definition_reader::bind_closed_object() noexcept {
    if (state.reader.open_kind != definition_kind::template_kind && current_object_ && counterpart_)
        bind_object_name(current_object_, counterpart_);
}

void definition_reader::on_attribute(const line_tokens& tokens) noexcept {
    if (skip_level_ != 0)
        return;
    const std::string_view name = tokens.name;
    if (name.empty()) {
        report(message::no_name, tokens.class_token);
        return;
    }
    if (open_objects_ <= 0 || !current_object_) {
        report(message::attribute_outside_object, tokens.class_token, name);
        return;
    }
    if (state.reader.open_kind == definition_kind::template_kind) {
        if (find_attribute(current_object_, name))
            report(message::attribute_already_exists, name, current_object_->name);
        else if (!add_attribute(open_definition(), current_object_, name, tokens.type,
                                current_tail()))
            out_of_memory_ = true;
        return;
    }
    const rp_attribute* const counterpart = counterpart_attribute(name);
    if (!counterpart) {
        report(message::no_such_template_attribute, name, name_of(bound_template_));
        return;
    }
    // The object's attributes carry their template's strings from the start, and a
    // template's attribute names are unique by text: the same text is the same string.
    if (find_attribute_by_identity(current_object_, counterpart->name)) {
        report(message::attribute_already_exists, name, current_object_->name);
        return;
    }
    if (!add_bound_attribute(open_definition(), current_object_, counterpart, tokens.type,
                             current_tail()))
        out_of_memory_ = true;
}

// The template attribute an access or instance attribute line names. Lines mostly follow the
// template's order, so the one after the attribute the last line named is tried first; a
// template object's attribute names are unique, so a match there is the only one.
const rp_attribute* definition_reader::counterpart_attribute(std::string_view name) noexcept {
    attribute_hint& hint = last_counterpart_attribute_;
    const rp_attribute* next = hint.of == counterpart_ && hint.attribute
                                   ? hint.attribute->next
                                   : (counterpart_ ? counterpart_->attributes : nullptr);
    const rp_attribute* const found =
        next && same_name(next->name, name) ? next : find_attribute(counterpart_, name);
    if (found)
        hint = {counterpart_, found};
    return found;
}

// The tail of the current object's attributes as this reader left it, when it appended to
// that object last; otherwise one to be found.
attribute_tail* definition_reader::current_tail() noexcept {
    if (tail_of_ != current_object_) {
        tail_of_ = current_object_;
        tail_ = {};
    }
    return &tail_;
}

bool definition_reader::definition_exists(definition_kind kind,
                                          std::string_view name) const noexcept {
    switch (kind) {
    case definition_kind::template_kind:
        return find_template(name) != nullptr;
    case definition_kind::access_kind:
        return find_access(name) != nullptr;
    default:
        return find_instance(name) != nullptr;
    }
}

const char* definition_reader::current_name(definition_kind kind) const noexcept {
    switch (kind) {
    case definition_kind::template_kind:
        return name_of(current_template_);
    case definition_kind::access_kind:
        return name_of(current_access_);
    case definition_kind::instance_kind:
        return name_of(current_instance_);
    default:
        return "";
    }
}

memory::owner definition_reader::open_definition() const noexcept {
    switch (state.reader.open_kind) {
    case definition_kind::template_kind:
        return current_template_;
    case definition_kind::access_kind:
        return current_access_;
    default:
        return current_instance_;
    }
}

rp_object** definition_reader::current_root(definition_kind kind) noexcept {
    switch (kind) {
    case definition_kind::template_kind:
        return current_template_ ? &current_template_->root : nullptr;
    case definition_kind::access_kind:
        return current_access_ ? &current_access_->root : nullptr;
    case definition_kind::instance_kind:
        return current_instance_ ? &current_instance_->root : nullptr;
    default:
        return nullptr;
    }
}

void definition_reader::report(message code, std::string_view subject,
                               std::string_view context) noexcept {
    reported_ = true;
    rp_message(code, state.reader.line_counter, path_, subject, context);
}

} // namespace rp
