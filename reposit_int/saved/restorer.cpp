// SPDX-License-Identifier: Apache-2.0
// The instances of a saved file made again, line by line; all or nothing.
#include "saved/restorer.h"

#include "core/attribute_types.h"
#include "core/heap.h"
#include "core/lookup.h"
#include "core/messages.h"
#include "core/names.h"
#include "core/placement.h"
#include "core/release.h"
#include "core/state.h"
#include "saved/text.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <utility>

namespace rp::saved {

namespace {

// What message 112 says of a line that breaks the format.
namespace fault {
constexpr std::string_view not_saved = "This is not a saved file";
constexpr std::string_view other_version =
    "The file is of a saved format this library does not read";
constexpr std::string_view cut = "The file ends before its last line";
constexpr std::string_view unknown_line = "The line is not one of a saved file";
constexpr std::string_view misplaced = "The line does not stand where it belongs";
constexpr std::string_view no_root = "The instance above names a template but holds no object";
constexpr std::string_view number = "Malformed number";
constexpr std::string_view quoted = "Malformed quoted text";
constexpr std::string_view values = "The values do not match their count";
constexpr std::string_view twice = "The object holds this attribute twice";
constexpr std::string_view counts = "The counts of the last line do not match the file";
constexpr std::string_view after_end = "Text follows the last line";
} // namespace fault

// The words of one line, separated by single spaces: a word is bare up to the next space, or
// quoted. A line that ends in a space, or holds two spaces in a row, has an empty word, which
// no reading accepts.
class words {
  public:
    explicit words(std::string_view line) noexcept : rest_(line) {}

    // The next word; false when there is none.
    bool next(std::string_view& word) noexcept {
        if (!more_)
            return false;
        const std::size_t quoted = quoted_length(rest_);
        const std::size_t length = quoted ? quoted : std::min(rest_.find(' '), rest_.size());
        word = rest_.substr(0, length);
        rest_.remove_prefix(length);
        more_ = !rest_.empty();
        if (more_) {
            if (rest_.front() != ' ')
                return false; // text right behind a closing quote
            rest_.remove_prefix(1);
        }
        return !word.empty();
    }
    // Whether every word was taken.
    bool done() const noexcept { return !more_; }
    // The bytes not taken yet.
    std::size_t left() const noexcept { return rest_.size(); }

  private:
    std::string_view rest_;
    bool more_ = true;
};

// A name as a word spells it: bare as it stands, or quoted and decoded into a copy.
class name_word {
  public:
    bool read(std::string_view word) noexcept {
        if (!word.starts_with('"')) {
            text_ = word;
            return true;
        }
        if (quoted_length(word) != word.size())
            return false; // a quote that does not close
        const std::string_view inside = word.substr(1, word.size() - 2);
        heap::scratch_text& decoded = decoded_.emplace(inside.size());
        if (!decoded)
            return false;
        const std::size_t length = unquote(inside, decoded.data(), inside.size());
        if (length == npos || length > inside.size() || std::memchr(decoded.data(), '\0', length))
            return false; // a name ends at its first 0 byte: one that holds one is no name
        text_ = std::string_view(decoded.data(), length);
        return true;
    }
    bool out_of_memory() const noexcept { return decoded_ && !*decoded_; }
    std::string_view text() const noexcept { return text_; }

  private:
    std::string_view text_;
    std::optional<heap::scratch_text> decoded_;
};

// The path of `object` from its instance's root, its names joined by "/", then `last` when
// not empty: what messages 114 and 115 name.
heap::scratch_text object_path(const rp_object* object, std::string_view last) noexcept {
    std::size_t length = last.size();
    for (const rp_object* at = object; at; at = at->parent)
        length += std::strlen(at->name) + 1;
    if (last.empty() && length > 0)
        --length;
    heap::scratch_text path(length);
    if (!path)
        return path;
    char* end = path.data() + length;
    if (!last.empty()) {
        end -= last.size();
        std::memcpy(end, last.data(), last.size());
    }
    for (const rp_object* at = object; at; at = at->parent) {
        if (end != path.data() + length)
            *--end = '/';
        const std::size_t size = std::strlen(at->name);
        end -= size;
        std::memcpy(end, at->name, size);
    }
    return path;
}

class restorer {
  public:
    explicit restorer(line_reader& lines, std::string_view path) noexcept
        : lines_(lines), path_(path) {}

    restore_status run() noexcept;

  private:
    // Each takes one line; false when it failed, with status_ set and its message written.
    bool take_format_line() noexcept;
    bool take_line(std::string_view line) noexcept;
    bool take_instance(words& line) noexcept;
    bool take_object(std::size_t depth, words& line) noexcept;
    bool take_attribute(std::size_t depth, const attribute_type& type, words& line) noexcept;
    bool take_end(words& line) noexcept;
    bool take_values(rp_attribute& attribute, words& line) noexcept;
    template <class Element> bool take_elements(rp_attribute& attribute, words& line) noexcept;
    bool take_string(rp_attribute& attribute, words& line) noexcept;
    void* take_buffer(rp_attribute& attribute, std::int32_t count) noexcept;
    bool finish_instance() noexcept;
    bool make_root(std::string_view name) noexcept;

    bool malformed(std::string_view what, std::uint32_t line) noexcept;
    bool malformed(std::string_view what) noexcept { return malformed(what, lines_.number()); }
    bool out_of_memory() noexcept;
    bool cannot_read() noexcept;
    // A line without the name word it needs: the heap ran out decoding it, or the line is none
    // of a saved file.
    bool refused(const name_word& name) noexcept;
    bool not_fitting(message code, const rp_object* object, std::string_view last) noexcept;
    // Releases every instance this call made, with all it was charged.
    void undo() noexcept;

    line_reader& lines_;
    std::string_view path_;
    restore_status status_ = restore_status::done;
    rp_instance* first_made_ = nullptr; // this call's instances stand from it to the list's end
    rp_instance* instance_ = nullptr;   // the instance being made
    rp_template* templ_ = nullptr;      // the template it names, when it names one
    rp_object* object_ = nullptr;       // the object made last, whose attributes follow it
    const rp_object* kind_ = nullptr;   // its template object
    std::size_t depth_ = 0;             // its depth: 0 for the root
    attribute_tail tail_;               // the end of its attribute list
    const rp_attribute* last_counterpart_ = nullptr;
    bool ended_ = false; // the last line was taken
    long long instances_ = 0;
    long long objects_ = 0;
    long long attributes_ = 0;
};

bool restorer::malformed(std::string_view what, std::uint32_t line) noexcept {
    rp_message(message::restore_malformed, line, path_, what, {});
    status_ = restore_status::malformed;
    return false;
}

bool restorer::out_of_memory() noexcept {
    status_ = restore_status::no_memory;
    return false;
}

bool restorer::cannot_read() noexcept {
    rp_message(message::restore_cannot_read, path_);
    status_ = restore_status::not_read;
    return false;
}

bool restorer::refused(const name_word& name) noexcept {
    return name.out_of_memory() ? out_of_memory() : malformed(fault::unknown_line);
}

bool restorer::not_fitting(message code, const rp_object* object, std::string_view last) noexcept {
    const heap::scratch_text path = object_path(object, last);
    rp_message(code, lines_.number(), path_, as_name(instance_->name), path.view());
    status_ = restore_status::does_not_fit;
    return false;
}

void restorer::undo() noexcept {
    if (first_made_)
        for (rp_instance*& link = link_to(first_made_); link;)
            release_instance(link);
}

restore_status restorer::run() noexcept {
    bool ok = take_format_line();
    std::string_view line;
    bool terminated = true;
    while (ok) {
        const line_reader::result got = lines_.next(line, terminated);
        if (got == line_reader::result::no_memory) {
            ok = out_of_memory();
        } else if (got == line_reader::result::failed) {
            ok = cannot_read();
        } else if (got == line_reader::result::end) {
            if (!ended_)
                ok = malformed(fault::cut, lines_.number() + 1);
            break;
        } else if (ended_) {
            ok = malformed(fault::after_end);
        } else if (!terminated) {
            ok = malformed(fault::cut);
        } else {
            ok = take_line(line);
        }
    }
    if (!ok)
        undo();
    return status_;
}

bool restorer::take_format_line() noexcept {
    std::string_view line;
    bool terminated = true;
    switch (lines_.next(line, terminated)) {
    case line_reader::result::no_memory:
        return out_of_memory();
    case line_reader::result::failed:
        return cannot_read();
    case line_reader::result::end:
        return malformed(fault::not_saved, 1);
    case line_reader::result::line:
        break;
    }
    if (line == format_line || (!terminated && format_line.starts_with(line)))
        return terminated || malformed(fault::cut);
    return malformed(line.starts_with(format_prefix) ? fault::other_version : fault::not_saved);
}

// An object at depth d stands d + 1 spaces in, its attributes d + 2: the indentation says
// which an attribute line belongs to and where an object hangs.
bool restorer::take_line(std::string_view line) noexcept {
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    words rest(line.substr(indent));
    std::string_view keyword;
    if (!rest.next(keyword))
        return malformed(fault::unknown_line);
    if (indent == 0 && keyword == instance_word)
        return finish_instance() && take_instance(rest);
    if (indent == 0 && keyword == end_word)
        return finish_instance() && take_end(rest);
    if (indent > 0 && keyword == object_word)
        return take_object(indent - 1, rest);
    for (const attribute_type& type : attribute_types)
        if (indent > 1 && keyword == type.keyword)
            return take_attribute(indent - 2, type, rest);
    return malformed(fault::unknown_line);
}

bool restorer::finish_instance() noexcept {
    if (!instance_)
        return true;
    if (templ_ && !instance_->root)
        return malformed(fault::no_root);
    instance_ = nullptr;
    object_ = nullptr;
    return true;
}

bool restorer::take_instance(words& line) noexcept {
    std::string_view word;
    name_word name;
    if (!line.next(word) || !name.read(word))
        return refused(name);
    name_word template_name;
    const bool names_template = line.next(word);
    if (names_template && !template_name.read(word))
        return refused(template_name);
    if (!line.done())
        return malformed(fault::unknown_line);
    // The template first, as rp_new checks it.
    templ_ = names_template ? find_template(template_name.text()) : nullptr;
    if (names_template && (!templ_ || !templ_->root)) {
        rp_message(message::restore_no_such_template, lines_.number(), path_, name.text(),
                   template_name.text());
        status_ = restore_status::does_not_fit;
        return false;
    }
    if (find_instance(name.text())) {
        rp_message(message::restore_instance_exists, lines_.number(), path_, name.text(), {});
        status_ = restore_status::instance_exists;
        return false;
    }
    instance_ = append_instance(name.text());
    if (!instance_)
        return out_of_memory();
    if (!first_made_)
        first_made_ = instance_;
    instance_->templ = templ_;
    ++instances_;
    return true;
}

bool restorer::make_root(std::string_view name) noexcept {
    if (!same_name(templ_->root->name, name))
        return not_fitting(message::restore_object_does_not_fit, nullptr, name);
    object_ = make_root_object(instance_, as_name(templ_->root->name), {templ_->root});
    if (!object_)
        return out_of_memory();
    instance_->root = object_;
    kind_ = templ_->root;
    depth_ = 0;
    return true;
}

bool restorer::take_object(std::size_t depth, words& line) noexcept {
    std::string_view word;
    name_word name;
    if (!line.next(word) || !name.read(word) || !line.done())
        return refused(name);
    if (!instance_ || !templ_ || (depth == 0) != !instance_->root ||
        (depth > 0 && depth > depth_ + 1))
        return malformed(fault::misplaced);
    ++objects_;
    tail_ = {};
    last_counterpart_ = nullptr;
    if (depth == 0)
        return make_root(name.text());
    rp_object* parent = object_;
    const rp_object* parent_kind = kind_;
    for (std::size_t at = depth_; at >= depth; --at) {
        parent = parent->parent;
        parent_kind = parent_kind->parent;
    }
    const rp_object* kind = parent_kind->first_child;
    while (kind && !same_name(kind->name, name.text()))
        kind = kind->next_sibling;
    if (!kind)
        return not_fitting(message::restore_object_does_not_fit, parent, name.text());
    rp_object* const object =
        make_kind_child(instance_, parent, parent_kind, kind, as_name(kind->name));
    if (!object)
        return out_of_memory();
    object_ = object;
    kind_ = kind;
    depth_ = depth;
    // The template keeps children grouped by kind in its order: one saved in another order
    // does not fit it.
    if (object->next_sibling)
        return not_fitting(message::restore_object_does_not_fit, parent, name.text());
    return true;
}

bool restorer::take_attribute(std::size_t depth, const attribute_type& type, words& line) noexcept {
    std::string_view word;
    name_word name;
    if (!line.next(word) || !name.read(word))
        return refused(name);
    if (!object_ || depth != depth_)
        return malformed(fault::misplaced);
    ++attributes_;
    // Lines follow the template's order of attributes, mostly: the one after the last is
    // tried first.
    const rp_attribute* next = last_counterpart_ ? last_counterpart_->next : kind_->attributes;
    const rp_attribute* const counterpart =
        next && same_name(next->name, name.text()) ? next : find_attribute(kind_, name.text());
    if (!counterpart || counterpart->type != static_cast<std::int32_t>(type.code))
        return not_fitting(message::restore_attribute_does_not_fit, object_, name.text());
    last_counterpart_ = counterpart;
    if (find_attribute_by_identity(object_, counterpart->name, tail_.last))
        return malformed(fault::twice);
    rp_attribute* const attribute =
        add_bound_attribute(instance_, object_, counterpart, type.code, &tail_);
    if (!attribute)
        return out_of_memory();
    return take_values(*attribute, line) && (line.done() || malformed(fault::values));
}

bool restorer::take_values(rp_attribute& attribute, words& line) noexcept {
    std::string_view word;
    switch (static_cast<attr_type>(attribute.type)) {
    case attr_type::integer:
    case attr_type::enumeration: {
        std::int32_t value = 0;
        if (!line.next(word) || !parse_int32(word, value))
            return malformed(fault::number);
        attribute.value = value;
        return true;
    }
    case attr_type::real:
        return (line.next(word) && parse_real(word, attribute.value)) || malformed(fault::number);
    case attr_type::string:
        return take_string(attribute, line);
    case attr_type::intarray:
        return take_elements<std::int32_t>(attribute, line);
    case attr_type::realarray:
        return take_elements<double>(attribute, line);
    }
    return malformed(fault::unknown_line);
}

bool parse_element(std::string_view word, std::int32_t& element) noexcept {
    return parse_int32(word, element);
}
bool parse_element(std::string_view word, double& element) noexcept {
    return parse_real(word, element);
}

// A buffer is charged as rp_putdata charges it, and belongs to the attribute before its
// elements are read, so that undoing releases it whatever follows.
void* restorer::take_buffer(rp_attribute& attribute, std::int32_t count) noexcept {
    void* const buffer = renew_value_buffer(instance_, &attribute, count);
    if (buffer) {
        attribute.data = buffer;
        attribute.value = count;
    }
    return buffer;
}

template <class Element>
bool restorer::take_elements(rp_attribute& attribute, words& line) noexcept {
    std::string_view word;
    std::int32_t count = 0;
    if (!line.next(word) || !parse_count(word, count))
        return malformed(fault::number);
    if (count == 0)
        return true;
    // Each element takes a space and a digit at least: a count the line cannot hold is no
    // reason to ask the heap for its buffer.
    if (static_cast<std::size_t>(count) > (line.left() + 1) / 2)
        return malformed(fault::values);
    auto* const elements = static_cast<Element*>(take_buffer(attribute, count));
    if (!elements)
        return out_of_memory();
    for (std::int32_t i = 0; i < count; ++i) {
        if (!line.next(word))
            return malformed(fault::values);
        if (!parse_element(word, elements[i]))
            return malformed(fault::number);
    }
    return true;
}

bool restorer::take_string(rp_attribute& attribute, words& line) noexcept {
    std::string_view word;
    std::int32_t length = 0;
    if (!line.next(word) || !parse_count(word, length))
        return malformed(fault::number);
    if (!line.next(word) || quoted_length(word) != word.size())
        return malformed(fault::quoted);
    const std::string_view inside = word.substr(1, word.size() - 2);
    if (length == 0)
        return inside.empty() || malformed(fault::values);
    if (static_cast<std::size_t>(length) > inside.size())
        return malformed(fault::values);
    auto* const bytes = static_cast<char*>(take_buffer(attribute, length));
    if (!bytes)
        return out_of_memory();
    // The buffer came zero-filled: its last byte is the String's terminating 0.
    const std::size_t decoded = unquote(inside, bytes, static_cast<std::size_t>(length));
    if (decoded == npos)
        return malformed(fault::quoted);
    return decoded == static_cast<std::size_t>(length) || malformed(fault::values);
}

bool restorer::take_end(words& line) noexcept {
    for (const auto& [count, word] :
         {std::pair{instances_, instances_word}, std::pair{objects_, objects_word},
          std::pair{attributes_, attributes_word}}) {
        std::string_view number;
        std::string_view what;
        long long stated = -1;
        if (!line.next(number) || !line.next(what) || what != word)
            return malformed(fault::unknown_line);
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), stated);
        if (error != std::errc{} || end != number.data() + number.size())
            return malformed(fault::number);
        if (stated != count)
            return malformed(fault::counts);
    }
    if (!line.done())
        return malformed(fault::unknown_line);
    ended_ = true;
    return true;
}

} // namespace

restore_status restore_file(line_reader& lines, std::string_view path) noexcept {
    restorer work(lines, path);
    return work.run();
}

} // namespace rp::saved
