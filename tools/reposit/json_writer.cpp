// SPDX-License-Identifier: Apache-2.0
// The JSON form of a dump (docs/json.md describes it).
#include "json_writer.h"

#include "dump_memory.h"
#include "number_text.h"
#include "value_text.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace reposit_tool {

namespace {

// What the format cannot carry back, said once in every document.
constexpr std::string_view notes[] = {
    "Real values are the five significant digits the dump prints, not the stored doubles; "
    "nan, -nan, inf and -inf are strings.",
    "Integer and Enum values are the stored values truncated to 32 bits, as the dump prints "
    "them; a stored 99999999 shows as Missing.",
    "NULL stands for a String or array with no data or with a count of 0 or less.",
    "A String element that is a zero byte (Missing in the dump) is the character U+0000.",
};

// The note has to match the encoding chosen for this document, which is why it stands apart from
// the fixed notes.
std::string_view encoding_note(text_encoding encoding) {
    return encoding == text_encoding::utf8
               ? "Names and Strings are the dump's bytes, which are UTF-8 text."
               : "Names and Strings are not all UTF-8: each byte is the character of the same "
                 "number, U+0000 to U+00FF.";
}

// Meant for values that are not present: whatever is not Missing comes out as NULL, so the caller
// must test for a present value first.
std::string_view state_word(value_state state) {
    return state == value_state::missing ? "Missing" : "NULL";
}

void append_real_json(std::string& out, double value) {
    // JSON has no literal for infinity or not-a-number, so these are quoted. The reader takes the
    // same spellings back as strings.
    if (std::isfinite(value)) {
        append_real_digits(out, value);
    } else {
        out += '"';
        append_real_digits(out, value);
        out += '"';
    }
}

// An instance attribute's members "value" and, where the value is null, "state".
void append_json_value(std::string& out, const dump_model& model, const dump_attribute& attribute,
                       text_encoding encoding) {
    out.append("\"value\":");
    // The null alone does not say which of the two it stands for, so the state is spelled out
    // after it. The reader checks that it suits the type.
    if (attribute.state != value_state::present) {
        out.append("null,\"state\":\"").append(state_word(attribute.state)).append("\"");
        return;
    }
    append_present_value(out, model, attribute, "null", ",", append_real_json,
                         [encoding](std::string& to, std::string_view bytes) {
                             append_json_string(to, bytes, encoding);
                         });
}

class json_text {
  public:
    // The encoding is settled before anything is written, since it governs each string from the
    // first on. The source is held as a view and the model by reference, so both must outlive this
    // object.
    json_text(const dump_model& model, std::string_view source, object_figures figures)
        : model_(model), source_(source), encoding_(encoding_for(model, source)),
          subtrees_(figures == object_figures::own_and_subtree) {
        // The memory figures are worked out only when asked for; write_tree takes an empty memory_
        // as the sign to leave them out.
        if (figures != object_figures::none)
            memory_.emplace(model);
        // A rough guess to save regrowth: 10 objects and 100 attributes reserve 960 + 4800 = 5760
        // bytes. A longer text still fits, as the string grows.
        out_.reserve(model.objects.size() * 96 + model.attributes.size() * 48);
    }

    // Moves the finished text out of the object, so it is to be called once. The text encoding is
    // written before the definitions because the reader refuses it after them.
    std::string take() {
        out_.append("{\"format\":");
        string(json_format_name);
        out_.append(",\"version\":").append(std::to_string(json_format_version));
        out_.append(",\"source\":");
        string(source_);
        out_.append(",\"line_end\":").append(model_.ends == line_end::crlf ? "\"CRLF\"" : "\"LF\"");
        out_.append(",\"text_encoding\":\"").append(encoding_word(encoding_)).append("\"");
        out_.append(",\"notes\":[");
        string(encoding_note(encoding_));
        for (const std::string_view note : notes) {
            out_ += ',';
            string(note);
        }
        out_.append("],\n\"definitions\":[");
        bool first = true;
        for (const dump_definition& definition : model_.definitions) {
            out_.append(first ? "\n" : ",\n");
            first = false;
            write_definition(definition);
        }
        out_.append("],\n\"total\":");
        append_int(out_, model_.total);
        out_.append("}\n");
        return std::move(out_);
    }

  private:
    void string(std::string_view bytes) { append_json_string(out_, bytes, encoding_); }

    // The kind goes ahead of the root, as the reader needs it to know whether attributes carry
    // values.
    void write_definition(const dump_definition& definition) {
        out_.append("{\"kind\":\"").append(kind_word(definition.kind)).append("\",\"name\":");
        string(definition.name);
        out_.append(",\"memory\":");
        append_int(out_, definition.memory);
        out_.append(",\"root\":");
        const auto tree = model_.objects_of(definition);
        // With no objects the loop in write_tree does nothing, so null is all that is written for
        // the root.
        if (tree.empty())
            out_.append("null");
        write_tree(tree, definition.first_object, definition.kind == definition_kind::instance);
        out_ += '}';
    }

    // Nested objects from the flat preorder: a deeper next object opens inside the children
    // of this one; otherwise the open objects close down to the next one's level.
    void write_tree(std::span<const dump_object> tree, std::uint32_t first, bool with_values) {
        for (std::size_t i = 0; i < tree.size(); ++i) {
            const dump_object& object = tree[i];
            out_.append("{\"name\":");
            string(object.name);
            out_.append(",\"position\":").append(std::to_string(object.position));
            if (memory_) {
                // The position in this tree is turned into one in the whole model: with a first
                // object of 40, the third object here has index 42.
                const auto index = first + static_cast<std::uint32_t>(i);
                out_.append(",\"memory\":").append(std::to_string(memory_->own(index)));
                if (subtrees_)
                    out_.append(",\"subtree_memory\":")
                        .append(std::to_string(memory_->subtree(object, index)));
            }
            out_.append(",\"attributes\":[");
            // From here to the end of the loop body this name hides the parameter, so the index
            // has to be worked out above.
            bool first = true;
            for (const dump_attribute& attribute : model_.attributes_of(object)) {
                if (!first)
                    out_ += ',';
                first = false;
                write_attribute(attribute, with_values);
            }
            out_.append("],\"children\":[");
            // A deeper next object is a child, and the array just opened stays open for it.
            // Otherwise one "]}" is written per level from this object up to the next one's: going
            // from depth 2 to depth 1 closes two, this object and its parent, and the comma then
            // leads to the parent's sibling.
            const std::size_t next = depth_after(tree, i);
            if (next > object.depth)
                continue;
            for (std::size_t level = object.depth + 1; level-- > next;)
                out_.append("]}");
            if (i + 1 < tree.size())
                out_.append(",\n");
        }
    }

    void write_attribute(const dump_attribute& attribute, bool with_values) {
        out_.append("{\"name\":");
        string(attribute.name);
        out_ += ',';
        // The type comes before the value here, an order the reader insists on.
        append_json_type(out_, model_, attribute, encoding_, with_values);
        out_ += '}';
    }

    const dump_model& model_;
    std::string_view source_;
    text_encoding encoding_;
    std::optional<object_memory> memory_;
    bool subtrees_;
    std::string out_;
};

} // namespace

// One encoding serves the whole document, so a single name, String or source that is not UTF-8
// turns all of it to Latin-1. That form can carry any byte, as each one becomes the character of
// its number.
text_encoding encoding_for(const dump_model& model, std::string_view source) {
    const auto names_utf8 = [](const auto& items) {
        return std::ranges::all_of(items, [](const auto& item) { return is_utf8(item.name); });
    };
    // The pool holds every String back to back: a sequence across two of them is no text.
    const auto string_utf8 = [&](const dump_attribute& a) {
        return a.type != value_type::string || is_utf8(model.text_of(a));
    };
    const bool utf8 = is_utf8(source) && names_utf8(model.definitions) &&
                      names_utf8(model.objects) && names_utf8(model.attributes) &&
                      std::ranges::all_of(model.attributes, string_utf8);
    return utf8 ? text_encoding::utf8 : text_encoding::latin1;
}

std::string write_json(const dump_model& model, std::string_view source, object_figures figures) {
    return json_text(model, source, figures).take();
}

// Without values only the type is written, as for templates and accesses. The caller supplies the
// braces and the comma before it.
void append_json_type(std::string& out, const dump_model& model, const dump_attribute& attribute,
                      text_encoding encoding, bool with_values) {
    out.append("\"type\":\"").append(type_word(attribute.type)).append("\"");
    if (with_values) {
        out += ',';
        append_json_value(out, model, attribute, encoding);
    }
}

} // namespace reposit_tool
