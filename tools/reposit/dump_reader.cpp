// SPDX-License-Identifier: Apache-2.0
// Reads a dump file, as the library writes it on any platform, into a dump_model.
#include "dump_reader.h"

#include "dump_layout.h"
#include "number_text.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace reposit_tool {

namespace {

// Parses dump text line by line into the model's flat lists of definitions, objects and attributes
// and its element pools. dump_parser moves one line_cursor down through definition, tree, object,
// attribute and elements. A parent finds its children by a first index and a count, both taken
// from list sizes, so the order of reading is the order of storage. A failure is recorded with the
// cursor's line number, and the false result then ends the reading at every level. The free
// functions judge a value's text without changing the model, which lets name_length try several
// splits of a line.
bool all_spaces(std::string_view text) {
    // An empty text passes too, so callers that need at least one blank check the size themselves.
    return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string_view trim_right(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : trim_right(text.substr(first));
}

// For a line of blanks only this is the whole length, so cutting the line at its indent stays in
// range and gives an empty rest.
std::size_t indent_of(std::string_view line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? line.size() : first;
}

std::string position_mark(std::uint32_t position) {
    return "(" + std::to_string(position) + ")";
}

// A scalar's value text ("%-10d", "%10.4e" or Missing), read without touching the model.
std::optional<dump_attribute> scalar_of(value_type type, std::string_view value) {
    dump_attribute read{{}, type, value_state::present, 0, 0, 0};
    // Missing is tried first for both kinds of number and leaves the scalar at 0. A whole number
    // must start at once, because its format pads on the right: "42        " is read and " 42" is
    // refused. A real may have blanks before it.
    const std::string_view text = trim(value);
    std::int32_t number;
    if (text == layout::missing_word)
        read.state = value_state::missing;
    else if (type == value_type::real && parse_real(text, read.scalar))
        return read;
    else if (type != value_type::real && !value.starts_with(' ') && parse_int32(text, number))
        read.scalar = number;
    else
        return std::nullopt;
    return read;
}

// One element line's text after its prefix, ending in its position mark.
std::optional<dump_element> element_of(value_type type, std::string_view text,
                                       std::string_view mark) {
    // The mark holds the expected position, so a skipped or repeated element fails here: the third
    // element line must end in "(3)".
    if (!text.ends_with(mark))
        return std::nullopt;
    const std::string_view body = text.substr(0, text.size() - mark.size());
    dump_element read; // Missing until the line says otherwise
    if (trim(body) == layout::missing_word)
        return read;
    switch (pool_of(type)) {
    case element_pool::bytes:
        // The element is the first byte as it stands, so a blank is a valid one, and at least one
        // padding blank must follow. "A   (1)" gives 'A', while "AB  (1)" is refused.
        if (body.size() < 2 || !all_spaces(body.substr(1)))
            return std::nullopt;
        read.byte = body.front();
        return read;
    case element_pool::integers:
        if (body.starts_with(' ') || !parse_int32(trim(body), read.integer))
            return std::nullopt;
        return read;
    case element_pool::reals:
        if (!parse_real(trim(body), read.real.value))
            return std::nullopt;
        // Cleared only after the number has parsed, since the element starts out as missing.
        read.real.missing = false;
        return read;
    case element_pool::none:
        break;
    }
    return std::nullopt;
}

// Whether `value` is, to the byte, what the writer puts where a line of the type starts its
// value.
bool starts_a_value(value_type type, std::string_view value) {
    // Parsing alone is too lenient to find where a value starts. The text is therefore read,
    // written again with the layout functions and compared, which also refuses a number with the
    // wrong padding.
    std::string again;
    if (!has_elements(type)) {
        const std::optional<dump_attribute> read = scalar_of(type, value);
        if (!read)
            return false;
        layout::append_scalar(again, type, read->state, read->scalar);
    } else if (value == layout::null_word || (type == value_type::string && value.empty())) {
        // An empty rest is a String whose first element is a line feed, which ended the line at
        // once.
        return true;
    } else {
        // The value starts on the attribute's own line, so its element can only be number 1.
        const std::optional<dump_element> read = element_of(type, value, position_mark(1));
        if (!read)
            return false;
        layout::append_element(again, type, *read, 1);
    }
    return again == value;
}

// The line end a text's first line end shows (a dump always starts with an empty line); a
// text that stops after the first byte of a CR LF is taken as one of CR LF lines.
line_end ends_of(std::string_view text) {
    return text.starts_with('\r') ? line_end::crlf : line_end::lf;
}

std::string_view end_text(line_end ends) {
    return ends == line_end::crlf ? "\r\n" : "\n";
}

// The lines of the text with their numbers, in LF or in CR LF lines.
class line_cursor {
  public:
    explicit line_cursor(std::string_view text) : text_(text), ends_(ends_of(text)) { cut(); }
    line_end ends() const { return ends_; }
    bool done() const { return start_ >= text_.size(); }
    std::string_view line() const { return line_; }
    std::size_t number() const { return number_; }
    // The number of the text's last line, and whether the text stops inside it, before its
    // line end: every line of a dump has one, so a text that lacks it was cut short.
    std::size_t last_number() const { return done() && number_ > 1 ? number_ - 1 : number_; }
    bool cut_inside_last_line() const {
        return !text_.empty() && !text_.ends_with(end_text(ends_));
    }
    bool at_last_line() const { return done() || next_ >= text_.size(); }
    // A bare LF inside a line of a CR LF file.
    bool broken() const { return ends_ == line_end::crlf && line_.find('\n') != line_.npos; }
    void next() {
        start_ = next_;
        ++number_;
        cut();
    }

  private:
    void cut() {
        if (done()) {
            line_ = {};
            return;
        }
        const std::string_view end = end_text(ends_);
        const std::size_t at = text_.find(end, start_);
        const std::size_t stop = at == text_.npos ? text_.size() : at;
        line_ = text_.substr(start_, stop - start_);
        next_ = at == text_.npos ? text_.size() : at + end.size();
    }

    std::string_view text_;
    line_end ends_;
    std::size_t start_ = 0, next_ = 0, number_ = 1;
    std::string_view line_;
};

class dump_parser {
  public:
    dump_parser(std::string_view text, dump_model& model) : lines_(text), model_(model) {
        model_.ends = lines_.ends();
    }

    std::optional<read_failure> run() { return failures_.finish(read_all(), model_); }

  private:
    // A failure where the text stops inside its last line is the cut, whatever else the line
    // lacks: it is named as such, at that line.
    bool fail(std::string message) {
        if (lines_.at_last_line() && lines_.cut_inside_last_line())
            return failures_.set(lines_.last_number(),
                                 "the dump is cut short: it ends inside this line, which has no "
                                 "line end");
        return failures_.set(lines_.number(), std::move(message));
    }

    // The current line, or a failure at the end of the text, named at its last line.
    bool need_line(std::string_view& line, std::string_view what) {
        if (lines_.done() && !lines_.cut_inside_last_line())
            return failures_.set(lines_.last_number(), "the dump is cut short: it ends after "
                                                       "this line, where " +
                                                           std::string(what) + " should follow");
        if (lines_.done())
            return fail({});
        if (lines_.broken())
            return fail("a line feed without a carriage return in a file of CR LF line ends");
        line = lines_.line();
        return true;
    }

    // Consumes the line when it is empty. A line of blanks does not count as empty.
    bool expect_empty(std::string_view what) {
        std::string_view line;
        if (!need_line(line, "an empty line"))
            return false;
        if (!line.empty())
            return fail("expected an empty line " + std::string(what));
        lines_.next();
        return true;
    }

    bool read_figure(std::string_view text, std::int32_t& figure) {
        return parse_int32(text, figure) || fail("expected a whole number after '='");
    }

    bool read_all() {
        if (lines_.done())
            return fail("the file is empty, not a dump");
        // An empty line comes before each definition and before the total line. The loop ends only
        // at the total line or with a failure, so a dump cut off between definitions fails in
        // need_line.
        for (;;) {
            if (!expect_empty("before a definition or the total line"))
                return false;
            std::string_view line;
            if (!need_line(line, "a definition or the total line"))
                return false;
            if (line.starts_with(layout::total_prefix))
                return read_total(line);
            if (!read_definition(line))
                return false;
        }
    }

    // The total line ends the dump, whole with its line end, and its figure is the sum of the
    // memory lines, added as the library adds them (32 bits, wrapping): a dump cut inside it
    // may still end in a number, never in that one.
    bool read_total(std::string_view line) {
        if (!read_figure(line.substr(layout::total_prefix.size()), model_.total))
            return false;
        if (lines_.at_last_line() && lines_.cut_inside_last_line())
            return fail({});
        std::uint32_t sum = 0;
        for (const dump_definition& d : model_.definitions)
            sum += static_cast<std::uint32_t>(d.memory);
        if (static_cast<std::int32_t>(sum) != model_.total)
            return fail("the total is not the sum of the memory lines, " +
                        std::to_string(static_cast<std::int32_t>(sum)) + ": not a whole dump");
        lines_.next();
        return lines_.done() || fail("text after the total line");
    }

    bool read_definition(std::string_view line) {
        const std::size_t space = line.find(' ');
        definition_kind kind;
        // Only the first blank separates, so the name is the whole rest of the line and may itself
        // contain blanks.
        if (space == line.npos || !kind_of_word(line.substr(0, space), kind))
            return fail("expected a Template, Access or Instance line, or the total line");
        // The tree's objects are appended from here on, so the current number of objects is the
        // index of the first. The count and the memory figure are filled in below.
        dump_definition definition{kind, model_.keep(line.substr(space + 1)), 0,
                                   static_cast<std::uint32_t>(model_.objects.size()), 0};
        lines_.next();
        const std::string end = layout::end_line(kind);
        if (!need_line(line, end + " or the root object"))
            return false;
        // A definition may have no objects, in which case its end line follows at once. Only the
        // trees of instances carry values.
        if (line != end && !read_tree(kind == definition_kind::instance))
            return false;
        if (!need_line(line, end) || line != end)
            return fail("expected " + end);
        lines_.next();
        if (!expect_empty("before the memory line") || !need_line(line, "the memory line"))
            return false;
        // The prefix is built from the name in the heading, so a memory line that names another
        // definition is refused.
        const std::string prefix = layout::memory_line_prefix(kind, definition.name);
        if (!line.starts_with(prefix))
            return fail("expected '" + prefix + "' and the figure");
        if (!read_figure(line.substr(prefix.size()), definition.memory))
            return false;
        lines_.next();
        definition.object_count =
            static_cast<std::uint32_t>(model_.objects.size()) - definition.first_object;
        model_.definitions.push_back(definition);
        return true;
    }

    // The root, at depth 0, is indented by one blank and each level adds one more.
    static bool is_object_line(std::string_view line, std::size_t depth) {
        return indent_of(line) == depth + 1 &&
               line.substr(depth + 1).starts_with(layout::object_word);
    }
    // The closing word must be all that is left of the line, so trailing blanks are refused.
    static bool is_closing_line(std::string_view line, std::size_t depth) {
        return indent_of(line) == depth + 1 && line.substr(depth + 1) == layout::closing_word;
    }

    // Preorder without recursion: each object line, then either a child one level deeper, or
    // closing lines that climb until a sibling follows or the root is closed.
    bool read_tree(bool with_values) {
        // The depth of the innermost object still open. For a root with children A and B, A's line
        // raises it to 1. After A's closing line B is read at the same depth, and after B's
        // closing line it drops to 0, where the root's closing line ends the tree.
        std::size_t depth = 0;
        std::string_view line;
        if (!read_object(0, with_values))
            return false;
        for (;;) {
            if (!need_line(line, "an object or EndObject"))
                return false;
            if (is_object_line(line, depth + 1)) {
                if (!read_object(++depth, with_values))
                    return false;
                continue;
            }
            for (;;) {
                if (!is_closing_line(line, depth))
                    return fail("expected an attribute, an object or EndObject indented by " +
                                std::to_string(depth + 1));
                lines_.next();
                // Returns before asking for another line, because what follows the root belongs to
                // read_definition.
                if (depth == 0)
                    return true;
                if (!need_line(line, "an object or EndObject"))
                    return false;
                if (is_object_line(line, depth)) {
                    if (!read_object(depth, with_values))
                        return false;
                    break;
                }
                // The line in hand is not consumed: the next round must find it to be the parent's
                // closing line.
                --depth;
            }
        }
    }

    bool read_object(std::size_t depth, bool with_values) {
        std::string_view line;
        if (!need_line(line, "an object line") || !is_object_line(line, depth))
            return fail("expected an object line indented by " + std::to_string(depth + 1));
        const std::string_view name = line.substr(depth + 1 + layout::object_word.size());
        // Attributes are appended while the object is read, so the current size of their list is
        // the index of its first one.
        dump_object object{model_.keep(name), static_cast<std::uint32_t>(depth),
                           static_cast<std::uint32_t>(model_.attributes.size()), 0};
        lines_.next();
        // Stops at the first line that is no attribute and leaves it to read_tree, which decides
        // whether it is a child or a closing line.
        while (need_line(line, "an attribute, an object or EndObject") &&
               attribute_type(line, depth)) {
            if (!read_attribute(line, depth, with_values))
                return false;
        }
        // The loop also ends when need_line fails, and only this check tells that apart from a
        // normal end.
        if (failures_.failed())
            return false;
        object.attribute_count =
            static_cast<std::uint32_t>(model_.attributes.size()) - object.first_attribute;
        // Stored before any child is read, which puts the objects in preorder, a parent ahead of
        // its subtree.
        model_.objects.push_back(object);
        return true;
    }

    // The type of an attribute line of an object at `depth`, or nothing.
    static std::optional<value_type> attribute_type(std::string_view line, std::size_t depth) {
        // A child object's line has this same indent, its depth being one more and its indent its
        // depth plus one. Only the first word tells the two apart.
        if (indent_of(line) != depth + 2)
            return std::nullopt;
        const std::string_view rest = line.substr(depth + 2);
        const std::size_t space = rest.find(' ');
        value_type type;
        if (space == rest.npos || !type_of_word(rest.substr(0, space), type))
            return std::nullopt;
        return type;
    }

    bool read_attribute(std::string_view line, std::size_t depth, bool with_values) {
        // read_object calls this only for a line whose type it has already found, so there is a
        // value to dereference.
        const value_type type = *attribute_type(line, depth);
        // Indent, type word and one blank come before the name: at depth 0 with a type word of
        // four bytes the name starts at offset 7.
        const std::size_t name_start = depth + 2 + type_word(type).size() + 1;
        const std::optional<std::size_t> length =
            name_length(line, name_start, type, depth, with_values);
        if (!length)
            return fail("the name runs into the value (a name of 40 or more bytes this deep) "
                        "and can be read more than one way");
        const std::string_view name = line.substr(name_start, *length);
        const std::size_t name_end = name_start + name.size();
        dump_attribute attribute{model_.keep(name), type, value_state::present, 0, 0, 0};
        if (!with_values) {
            // Without values the name may be followed by padding of any length, or by nothing.
            if (!all_spaces(line.substr(name_end)))
                return fail("expected nothing after the attribute name");
            lines_.next();
            model_.attributes.push_back(attribute);
            return true;
        }
        const std::size_t column = layout::value_column(type, depth, name.size());
        // A line that ends exactly at the column passes with an empty value, which a String
        // starting with a line feed needs. Columns count from 0 here and from 1 in the message.
        if (line.size() < column || !all_spaces(line.substr(name_end, column - name_end)))
            return fail("expected the value in column " + std::to_string(column + 1));
        const std::string_view value = line.substr(column);
        const bool read =
            has_elements(type) ? read_elements(attribute, value) : read_scalar(attribute, value);
        // Added only now, because the value readers still fill in the state, the scalar and the
        // range of elements.
        if (read)
            model_.attributes.push_back(attribute);
        return read;
    }

    // A name ends at the first blank, unless it has 40 bytes or more and its object is so
    // deep that no padding follows: then name and value run together. Of the ways to split
    // them, the one that leaves a name the dump has shown before (a template's attribute) or
    // else the only one that leaves a value is the reading; none or several: no reading.
    std::optional<std::size_t> name_length(std::string_view line, std::size_t name_start,
                                           value_type type, std::size_t depth,
                                           bool with_values) const {
        const std::size_t blank = std::min(line.find(' ', name_start), line.size());
        const std::string_view token = line.substr(name_start, blank - name_start);
        // In these cases the first blank is a sure end of the name, and no split has to be tried.
        if (!with_values || token.size() < layout::name_width ||
            layout::value_padding(type, depth) > 0)
            return token.size();
        std::vector<std::size_t> values, known;
        // Each split is tested on the whole rest of the line, padding included. If a 40-byte name
        // is followed by "12" and eight blanks, the split at 40 gives the ten columns the writer
        // uses. The split at 41 gives "2" and eight blanks, one short, and the split at 42 starts
        // with a blank, so both are refused.
        for (std::size_t length = layout::name_width; length <= token.size(); ++length) {
            if (!starts_a_value(type, line.substr(name_start + length)))
                continue;
            values.push_back(length);
            if (model_.knows(token.substr(0, length)))
                known.push_back(length);
        }
        // Known names displace all other splits, yet two known names are as ambiguous as two
        // unknown ones.
        const std::vector<std::size_t>& readings = known.empty() ? values : known;
        if (readings.size() != 1)
            return std::nullopt;
        return readings.front();
    }

    bool read_scalar(dump_attribute& attribute, std::string_view value) {
        const std::optional<dump_attribute> read = scalar_of(attribute.type, value);
        if (!read)
            return fail(attribute.type == value_type::real ? "expected a real number or Missing"
                                                           : "expected a whole number or Missing");
        // scalar_of knows no name, so only these two fields are taken over and the name set by
        // read_attribute stays.
        attribute.state = read->state;
        attribute.scalar = read->scalar;
        lines_.next();
        return true;
    }

    // Element lines from `first` (the rest of the attribute's line) until the empty line.
    bool read_elements(dump_attribute& attribute, std::string_view first) {
        // A null value has no element lines and no empty line after it, so it must be settled
        // before the loop, which expects both.
        if (trim_right(first) == layout::null_word) {
            attribute.state = value_state::null;
            lines_.next();
            return true;
        }
        // Elements are appended to the pool of their type. A pool that grows from 5 to 8 entries
        // gives first 5 and count 3.
        attribute.first = static_cast<std::uint32_t>(model_.pool_size(attribute.type));
        std::string_view text = first, line;
        for (std::uint32_t position = 1;; ++position) {
            if (!read_element(attribute.type, text, position))
                return false;
            lines_.next();
            if (!need_line(line, "an element or an empty line"))
                return false;
            // A line feed element further on is no empty line: it still has the blanks of a
            // continuation line, and cutting them off leaves the empty text that read_element
            // looks for.
            if (line.empty())
                break;
            if (line.size() < layout::continuation_width ||
                !all_spaces(line.substr(0, layout::continuation_width)))
                return fail("expected element " + position_mark(position + 1) +
                            " in column 64, or an empty line");
            text = line.substr(layout::continuation_width);
        }
        // Steps over the empty line that ends the elements, so that the next attribute or object
        // is current.
        lines_.next();
        attribute.count =
            static_cast<std::uint32_t>(model_.pool_size(attribute.type)) - attribute.first;
        return true;
    }

    bool read_element(value_type type, std::string_view text, std::uint32_t position) {
        const std::string mark = position_mark(position);
        // Only a String can have an empty text here; for other types it fails below, as the
        // position mark is missing.
        if (type == value_type::string && text.empty())
            return read_line_feed(mark);
        const std::optional<dump_element> read = element_of(type, text, mark);
        if (!read)
            return fail(
                !text.ends_with(mark) ? "expected " + mark + " at the end of the element line"
                : type == value_type::string
                    ? "expected one character before " + mark
                    : "expected a " + std::string(type == value_type::intarray ? "whole" : "real") +
                          " number or Missing before " + mark);
        model_.add_element(type, *read);
        return true;
    }

    // A String element that is a line feed ends its line at once; the padding and position
    // stand alone on the next one.
    bool read_line_feed(const std::string& mark) {
        // The element takes up two lines. This leaves the first, and read_elements leaves the
        // second as it does after any other element.
        lines_.next();
        std::string_view line;
        if (!need_line(line, "the rest of a line feed element"))
            return false;
        // Compared as a whole, so the number of blanks counts: for the second element the line is
        // eleven blanks and "(2)".
        if (line != std::string(11, ' ') + mark)
            return fail("expected the rest of a line feed element, " + mark);
        model_.bytes += '\n';
        return true;
    }

    // Only a view of the caller's text, which must outlive the parser. The cursor never goes back,
    // so a parser reads its text once.
    line_cursor lines_;
    dump_model& model_;
    first_failure failures_;
};

// Whether `line`, the last line of a text that stops inside it when `cut`, is or may become
// one that starts with one of `starts`.
bool may_start_with(std::string_view line, bool cut,
                    std::initializer_list<std::string_view> starts) {
    return std::any_of(starts.begin(), starts.end(), [&](std::string_view start) {
        return line.starts_with(start) || (cut && start.starts_with(line));
    });
}

} // namespace

std::optional<read_failure> read_dump(std::string_view text, dump_model& model) {
    return dump_parser(text, model).run();
}

bool opens_like_a_dump(std::string_view text) {
    if (text.empty())
        return false;
    const std::string_view end = end_text(ends_of(text));
    // The first three lines as far as the text goes; a line the text stops inside is cut,
    // less the first half of a CR LF it may end in.
    std::string_view lines[3];
    bool cut[3] = {};
    std::size_t count = 0;
    for (std::size_t start = 0; count < 3 && start < text.size(); ++count) {
        const std::size_t at = text.find(end, start);
        lines[count] = text.substr(start, at == text.npos ? text.npos : at - start);
        cut[count] = at == text.npos;
        if (cut[count] && end == "\r\n" && lines[count].ends_with('\r'))
            lines[count].remove_suffix(1);
        start = at == text.npos ? text.size() : at + end.size();
    }
    if (!lines[0].empty())
        return false;
    if (count == 1)
        return true;
    if (may_start_with(lines[1], cut[1], {layout::total_prefix}))
        return true;
    for (const definition_kind kind : {definition_kind::template_definition,
                                       definition_kind::access, definition_kind::instance}) {
        const std::string head = std::string(kind_word(kind)) + " ";
        if (!may_start_with(lines[1], cut[1], {head}))
            continue;
        if (count == 2 || (cut[1] && !lines[1].starts_with(head)))
            return true;
        const std::string root = " " + std::string(layout::object_word);
        if (may_start_with(lines[2], cut[2], {root, layout::end_line(kind)}))
            return true;
    }
    return false;
}

} // namespace reposit_tool
