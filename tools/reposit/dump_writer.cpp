// SPDX-License-Identifier: Apache-2.0
// Writes a dump_model back as dump text, byte for byte as the library would have written it.
#include "dump_writer.h"

#include "dump_layout.h"
#include "number_text.h"

#include <algorithm>

namespace reposit_tool {

namespace {

// Builds the dump in one string by walking the model's definitions, the objects of each in
// preorder, and their attributes and elements. Columns, marks and fixed words come from the same
// layout functions that the reader checks against, so a change there affects both directions. The
// model holds no closing lines; they follow from the depths of neighbouring objects. The methods
// write plain line feeds, and take() converts them all at the end if the model asks for it.
class dump_text {
  public:
    explicit dump_text(const dump_model& model) : model_(model) {}

    std::string take() {
        for (const dump_definition& definition : model_.definitions)
            write_definition(definition);
        out_.append("\n").append(layout::total_prefix);
        append_int(out_, model_.total);
        out_ += '\n';
        // The LF case moves the text out of the object, so take() is meant for a single call.
        return model_.ends == line_end::crlf ? with_crlf(out_) : std::move(out_);
    }

  private:
    void spaces(std::size_t count) { out_.append(count, ' '); }

    void write_definition(const dump_definition& definition) {
        const std::string_view kind = kind_word(definition.kind);
        out_.append("\n").append(kind).append(" ").append(definition.name).append("\n");
        // Without objects nothing is written here, and the end line follows the heading directly.
        write_tree(model_.objects_of(definition), definition.kind == definition_kind::instance);
        out_.append(layout::end_line(definition.kind)).append("\n\n");
        out_.append(layout::memory_line_prefix(definition.kind, definition.name));
        append_int(out_, definition.memory);
        out_ += '\n';
    }

    void closing_line(std::size_t depth) {
        spaces(depth + 1);
        out_.append(layout::closing_word).append("\n");
    }

    // Each object leaves open what the next one goes into: a deeper next object is its child,
    // anything else closes the levels down to the next object's own.
    void write_tree(std::span<const dump_object> tree, bool with_values) {
        for (std::size_t i = 0; i < tree.size(); ++i) {
            const dump_object& object = tree[i];
            spaces(object.depth + 1);
            out_.append(layout::object_word).append(object.name).append("\n");
            for (const dump_attribute& attribute : model_.attributes_of(object))
                write_attribute(attribute, object.depth, with_values);
            const std::size_t next = depth_after(tree, i);
            if (next > object.depth)
                continue;
            // An object at depth 2 followed by one at depth 1 closes levels 2 and 1, while a
            // sibling at depth 2 closes only level 2. The level is compared before it is
            // decremented, so the loop also stops correctly after level 0, although the type is
            // unsigned.
            for (std::size_t level = object.depth + 1; level-- > next;)
                closing_line(level);
        }
    }

    void write_attribute(const dump_attribute& attribute, std::size_t depth, bool with_values) {
        spaces(depth + 2);
        out_.append(type_word(attribute.type)).append(" ").append(attribute.name);
        // A name longer than the usual width is written in full, and the maximum keeps the
        // unsigned difference below from wrapping.
        const std::size_t padded = std::max(layout::name_width, attribute.name.size());
        if (!with_values) {
            spaces(padded - attribute.name.size());
            out_ += '\n';
            return;
        }
        const std::size_t column =
            layout::value_column(attribute.type, depth, attribute.name.size());
        // The subtracted sum is what the line already holds: the indent of depth + 2, the type
        // word, one blank and the name. At depth 1 with a type word of 4 bytes and a name of 10
        // that makes 18.
        spaces(column - (depth + 3 + type_word(attribute.type).size() + attribute.name.size()));
        write_value(attribute);
    }

    void write_value(const dump_attribute& attribute) {
        // Null comes first because it is written as a word for any type. Present elements return
        // early, since write_elements ends its own lines; a missing value takes the same path as a
        // scalar.
        if (attribute.state == value_state::null)
            out_.append(layout::null_word);
        else if (has_elements(attribute.type) && attribute.state == value_state::present)
            return write_elements(attribute);
        else
            layout::append_scalar(out_, attribute.type, attribute.state, attribute.scalar);
        out_ += '\n';
    }

    // One line per element, the first on the attribute's own line, then an empty line.
    void write_elements(const dump_attribute& attribute) {
        for (std::size_t i = 0; i < attribute.count; ++i) {
            if (i > 0)
                spaces(layout::continuation_width);
            // The index counts from 0, the position mark from 1.
            layout::append_element(out_, attribute.type, model_.element_at(attribute, i), i + 1);
            out_ += '\n';
        }
        // The reader recognises the end of the elements by this empty line alone.
        out_ += '\n';
    }

    const dump_model& model_;
    std::string out_;
};

} // namespace

std::string with_crlf(std::string_view text) {
    std::string out;
    // Room for one CR per 16 bytes is an estimate; with shorter lines the string simply grows.
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string write_dump(const dump_model& model) {
    return dump_text(model).take();
}

} // namespace reposit_tool
