// SPDX-License-Identifier: Apache-2.0
// Reads the JSON form of a dump (docs/json.md) back into a dump_model.
#include "json_reader.h"

#include "json_writer.h"
#include "number_text.h"
#include "text_escapes.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace reposit_tool {

namespace {

using json = nlohmann::json;

// The text as the parser reads it, counting the line ends it has passed, so that a member
// the model refuses is named with its line.
class counting_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // Both members are pointers, so copies of the iterator, which the parser is free to make, add
    // to the same counter. The caller's line number therefore stays right whichever copy does the
    // walking, and the counter has to outlive them all.
    counting_iterator(const char* at, std::size_t* lines) : at_(at), lines_(lines) {}
    reference operator*() const { return *at_; }
    // A line end is counted when the iterator moves past it, so the counter must start at 1 to
    // give the first line its usual number. The postfix form goes through here too, so a character
    // is counted the same way by either.
    counting_iterator& operator++() {
        if (*at_ == '\n')
            ++*lines_;
        ++at_;
        return *this;
    }
    counting_iterator operator++(int) {
        counting_iterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const counting_iterator& other) const { return at_ == other.at_; }

  private:
    const char* at_;
    std::size_t* lines_;
};

// The minus sign is left out on purpose: starts_number has to tell a sign in front of the number
// from one that sits inside an exponent.
bool is_number_character(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+';
}

// Whether a number starts at `at` (after its sign, if any), not inside another one.
bool starts_number(std::string_view text, std::size_t at) {
    // Steps back over one sign, then looks at what stands before it. In "[-1.7977e+308" the step
    // leads to "-", preceded by "[", so a number starts here; in "21.7977e+308" the "2" before the
    // match shows that it is the tail of another number.
    if (at > 0 && text[at - 1] == '-')
        --at;
    return at == 0 || (!is_number_character(text[at - 1]) && text[at - 1] != '-');
}

// The dump prints the largest doubles as 1.7977e+308, which lies beyond the double range,
// and the parser refuses such a number: outside strings, that text becomes the largest
// double's digits. The copy is made only when the text holds it.
std::string_view with_largest_doubles(std::string_view text, std::string& copy) {
    constexpr std::string_view beyond = "1.7977e+308", largest = "1.7976931348623157e+308";
    if (text.find(beyond) == text.npos)
        return text;
    // Each replacement adds 12 characters (23 for 11), so the 64 spare ones hold five of them
    // before the copy has to grow. The result may be a view of this copy, which is why the caller
    // owns it and must keep it alive while the view is read.
    copy.reserve(text.size() + 64);
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Inside a string everything is copied unchanged, and a backslash takes the next
            // character with it. Without that, the escaped quote in "a\"b" would seem to end the
            // string, and the text after it would be open to replacement.
            copy += c;
            if (c == '\\' && i + 1 < text.size())
                copy += text[++i];
            else if (c == '"')
                in_string = false;
            continue;
        }
        // The match must be the whole number: 1.7977e+3081 goes on with another digit and stays as
        // it is, for the parser to judge.
        const std::size_t after = i + beyond.size();
        if (text.substr(i).starts_with(beyond) && starts_number(text, i) &&
            (after == text.size() || !is_number_character(text[after]))) {
            copy += largest;
            // The loop's own ++i then lands on the first character after the number. The
            // replacement holds no line end, so line numbers counted over the copy are those of
            // the original text.
            i = after - 1;
            continue;
        }
        in_string = c == '"';
        copy += c;
    }
    return copy;
}

// A string of the document as the bytes it stands for: the UTF-8 text itself, or with
// Latin-1 one byte per character, which must then be at most U+00FF.
bool decode_latin1(std::string_view text, std::string& bytes) {
    bytes.clear();
    for (std::size_t at = 0; at < text.size();) {
        // An ASCII byte stands for itself. Otherwise the sequence must be two bytes long with a
        // lead of at most 0xC3, since 0xC4 already begins U+0100.
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : utf8_length(text, at);
        if (length == 0 || length > 2 || (length == 2 && lead > 0xc3))
            return false;
        // Joins the low two bits of the lead to the low six of the second byte. For C3 A9 that is
        // (3 << 6) | 0x29 = 0xE9, the single Latin-1 byte.
        bytes += length == 1
                     ? static_cast<char>(lead)
                     : static_cast<char>(((lead & 0x03u) << 6) |
                                         (static_cast<unsigned char>(text[at + 1]) & 0x3fu));
        at += length;
    }
    return true;
}

// What the parser says of text that is no JSON, without its tag and position (the line is
// given apart) or the bytes it last read: "[json.exception.parse_error.101] parse error at
// line 1, column 5: syntax error while parsing value - invalid literal; last read: 'x';
// expected end of input" is "invalid literal; expected end of input".
std::string parse_reason(std::string_view what) {
    // Each step removes a prefix only if it is there, so a message of another shape comes through
    // whole or partly trimmed rather than cut at a wrong place.
    if (what.starts_with('[') && what.find("] ") != what.npos)
        what.remove_prefix(what.find("] ") + 2);
    if (const std::size_t at = what.find(": "); what.starts_with("parse error") && at != what.npos)
        what.remove_prefix(at + 2);
    if (const std::size_t at = what.find(" - ");
        what.starts_with("syntax error") && at != what.npos)
        what.remove_prefix(at + 3);
    std::string reason(what.substr(0, what.find("; last read: ")));
    // If there was no "last read" part, reason already holds the whole message and the "expected"
    // part lies within its length. The size comparison then keeps that part from being added a
    // second time.
    if (const std::size_t expected = what.rfind("; expected ");
        expected != what.npos && expected > reason.size())
        reason += what.substr(expected);
    return reason;
}

// One value the parser reports, before the model knows what it means where it stands.
struct token {
    // The SAX callbacks turn each scalar into one of these forms, so that a single set of checks
    // serves them all. The views and pointers in a token refer to the parser's own strings and are
    // good only during the callback; what the model keeps has to be copied.
    enum class form { null, boolean, integer, real, text };
    form what;
    std::int64_t integer = 0;          // form::integer
    bool fits = true;                  // form::integer: within 64 bits
    std::string_view raw = {};         // form::real: the number's text
    const std::string* text = nullptr; // form::text: the string, UTF-8

    static token of(form f) { return token{f}; }
};

// Where the parser stands in the document.
enum class place : std::uint8_t {
    document,    // the document's members
    definitions, // its array of definitions
    definition,  // a definition's members
    object,      // an object's members
    attributes,  // an object's array of attributes
    attribute,   // an attribute's members
    elements,    // the array of an Intarray or Realarray value
    children,    // an object's array of children
};

// Members seen in the innermost object, one bit each.
enum member : std::uint32_t {
    has_definitions = 1,
    has_total = 2,
    has_kind = 4,
    has_name = 8,
    has_type = 16,
    has_value = 32,
};

// Builds the model as the parser walks the document, without a tree of its own: any depth,
// and memory for the model only.
class dump_builder {
  public:
    // The line is held by reference because the iterators advance it during the parse; fail()
    // reads its value at the moment of the failure.
    dump_builder(dump_model& model, const std::size_t& line) : model_(model), line_(line) {}

    // nlohmann's SAX interface.
    bool null() { return scalar(token::of(token::form::null)); }
    bool boolean(bool) { return scalar(token::of(token::form::boolean)); }
    // A callback that returns false stops the parser. For that reason every check below ends in a
    // bool that is passed straight back through here.
    bool number_integer(std::int64_t n) {
        token t = token::of(token::form::integer);
        t.integer = n;
        return scalar(t);
    }
    bool number_unsigned(std::uint64_t n) {
        token t = token::of(token::form::integer);
        // The parser reports whole numbers without a minus sign here, up to 64 unsigned bits. One
        // above the signed maximum is marked as not fitting, and int32_of and real_of look at that
        // mark before they use the converted value.
        t.fits = n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        t.integer = static_cast<std::int64_t>(n);
        return scalar(t);
    }
    bool number_float(double, const std::string& raw) {
        token t = token::of(token::form::real);
        // The number's text is kept instead of the parser's double, so that real_of converts it
        // with parse_real, the same function that reads the quoted "nan" and "inf".
        t.raw = raw;
        return scalar(t);
    }
    bool string(std::string& text) {
        token t = token::of(token::form::text);
        t.text = &text;
        return scalar(t);
    }
    bool binary(json::binary_t&) { return fail("expected a JSON value"); }
    bool start_object(std::size_t) { return open('{'); }
    bool start_array(std::size_t) { return open('['); }
    bool key(std::string& name) {
        // Keys inside a skipped value are ignored, as nothing there is looked at. Elsewhere the
        // key is stored until its value arrives, and a nested object overwrites it; that does no
        // harm, since the next member brings its own key first.
        if (skipping_ == 0)
            key_ = name;
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        return fail(parse_reason(error.what()));
    }

    std::optional<read_failure> finish(bool read) { return failures_.finish(read, model_); }

  private:
    // Objects are recorded by index and not by pointer, because the model's vector moves its
    // contents as it grows.
    struct frame {
        place where;
        std::uint32_t seen = 0;
        std::uint32_t object = 0; // place::object: its index in the model
    };

    bool fail(std::string message) { return failures_.set(line_, std::move(message)); }
    bool in(place p) const { return !frames_.empty() && frames_.back().where == p; }
    frame& top() { return frames_.back(); }
    // Returns true so that it can end a chain of checks: a member is marked as seen only when
    // everything before it in the chain has passed.
    bool note(member m) {
        top().seen |= m;
        return true;
    }
    bool seen(member m) const { return (frames_.back().seen & m) != 0; }

    // Strings that go into the model are decoded here according to the document's encoding. In a
    // Latin-1 document "é" becomes the one byte 0xE9; in a UTF-8 one it stays the two bytes C3 A9.
    bool text_of(const token& t, std::string& bytes) {
        if (t.what != token::form::text)
            return fail("expected a string");
        if (encoding_ == text_encoding::utf8) {
            bytes = *t.text;
            return true;
        }
        return decode_latin1(*t.text, bytes) ||
               fail("a character above U+00FF in a Latin-1 document");
    }
    bool name_of(const token& t, std::string_view& kept) {
        std::string bytes;
        if (!text_of(t, bytes))
            return false;
        // The decoded bytes are local to this call, so the name must be a view of what the model
        // keeps and not of them.
        kept = model_.keep(bytes);
        return note(has_name);
    }
    bool int32_of(const token& t, std::int32_t& number) {
        // The fits test has to come with the range test: an unsigned number too large for 64
        // signed bits has been converted already, and its integer no longer tells its size.
        if (t.what != token::form::integer || !t.fits ||
            t.integer < std::numeric_limits<std::int32_t>::min() ||
            t.integer > std::numeric_limits<std::int32_t>::max())
            return fail("expected a whole number within 32 bits");
        number = static_cast<std::int32_t>(t.integer);
        return true;
    }
    bool real_of(const token& t, double& number) {
        // A Real written without point or exponent, such as 2, reaches here as an integer token
        // and is just as valid.
        if (t.what == token::form::integer && t.fits) {
            number = static_cast<double>(t.integer);
            return true;
        }
        if (t.what == token::form::real && parse_real(t.raw, number))
            return true;
        // JSON has no number for these four, so they come as strings, spelled exactly so. Any
        // other string is refused, even one that parse_real might read, such as "1.5".
        if (t.what == token::form::text &&
            (*t.text == "nan" || *t.text == "-nan" || *t.text == "inf" || *t.text == "-inf"))
            return parse_real(*t.text, number);
        return fail("expected a number, or \"nan\", \"-nan\", \"inf\" or \"-inf\"");
    }

    // A value that is not an object or an array, where it stands.
    bool scalar(const token& t) {
        // A scalar inside a skipped value changes nothing; the depth moves only with brackets.
        if (skipping_ > 0)
            return true;
        if (frames_.empty())
            return fail("expected '{'");
        switch (top().where) {
        case place::document:
            return document_member(t);
        case place::definition:
            return definition_member(t);
        case place::object:
            return object_member(t);
        case place::attribute:
            return attribute_member(t);
        case place::elements:
            return element(t);
        case place::definitions:
        case place::attributes:
        case place::children:
            return fail("expected '{'");
        }
        return false;
    }

    bool document_member(const token& t) {
        std::string word;
        if (key_ == "format")
            return (t.what == token::form::text && *t.text == json_format_name) ||
                   fail("not the JSON form of a reposit dump");
        if (key_ == "version") {
            std::int32_t version;
            // The current version and those below it pass. A higher one is refused, since its
            // members might mean something else.
            return (int32_of(t, version) && version <= json_format_version) ||
                   fail("a version this reposit does not know");
        }
        if (key_ == "line_end") {
            if (!text_of(t, word) || (word != "LF" && word != "CRLF"))
                return fail("line_end is \"LF\" or \"CRLF\"");
            model_.ends = word == "LF" ? line_end::lf : line_end::crlf;
            return true;
        }
        if (key_ == "text_encoding")
            return set_encoding(t);
        if (key_ == "total")
            return int32_of(t, model_.total) && note(has_total);
        if (key_ == "definitions")
            return fail("definitions is an array");
        // An unknown scalar member is accepted and dropped. This is how "source" passes, which the
        // writer puts in and the model does not need.
        return true;
    }

    bool set_encoding(const token& t) {
        // Strings are decoded as they arrive, so an encoding given after the definitions would
        // come too late for the names already stored. Without this member the document is read as
        // UTF-8.
        if (seen(has_definitions))
            return fail("text_encoding must come before the definitions");
        if (t.what == token::form::text)
            for (const text_encoding encoding : {text_encoding::utf8, text_encoding::latin1})
                if (*t.text == encoding_word(encoding)) {
                    encoding_ = encoding;
                    return true;
                }
        return fail("text_encoding is \"UTF-8\" or \"Latin-1\"");
    }

    bool definition_member(const token& t) {
        std::string word;
        if (key_ == "kind") {
            if (!text_of(t, word) || !kind_of_word(word, definition_.kind))
                return fail("kind is \"Template\", \"Access\" or \"Instance\"");
            return note(has_kind);
        }
        if (key_ == "name")
            return name_of(t, definition_.name);
        if (key_ == "memory")
            return int32_of(t, definition_.memory);
        // A null root adds no object, so close() works out an object count of 0 for the
        // definition.
        if (key_ == "root")
            return t.what == token::form::null || fail("root is an object or null");
        return true;
    }

    bool object_member(const token& t) {
        // The object is in the model since its opening bracket, so the name is written in place,
        // whether it comes before or after the children.
        if (key_ == "name")
            return name_of(t, model_.objects[top().object].name);
        if (key_ == "attributes" || key_ == "children")
            return fail(key_ + " is an array");
        return true;
    }

    bool attribute_member(const token& t) {
        std::string word;
        if (key_ == "name")
            return name_of(t, attribute_.name);
        if (key_ == "type")
            return (text_of(t, word) && type_of_word(word, attribute_.type) && note(has_type)) ||
                   fail("an unknown attribute type");
        // Only stored here: the state may come before the value, so end_attribute compares the two
        // once both are known.
        if (key_ == "state")
            return text_of(t, state_);
        if (key_ == "value")
            return value_start() && value(t);
        return true;
    }

    bool value_start() {
        // Both a scalar value and an array value pass through here. The type must be known first,
        // because it decides how the value is read and which pool its elements go to.
        if (!with_values_)
            return fail("an attribute of a template or access carries no value");
        if (!seen(has_type))
            return fail("type must come before value");
        return note(has_value);
    }

    // null is Missing for scalars and NULL for the rest; an empty String is NULL, as the
    // dump shows it.
    bool value(const token& t) {
        const bool elements_type = has_elements(attribute_.type);
        if (t.what == token::form::null) {
            attribute_.state = elements_type ? value_state::null : value_state::missing;
            return true;
        }
        if (attribute_.type == value_type::real)
            return real_of(t, attribute_.scalar);
        if (!elements_type) {
            std::int32_t number;
            if (!int32_of(t, number))
                return false;
            attribute_.scalar = number;
            return true;
        }
        if (attribute_.type != value_type::string)
            return fail("expected an array");
        std::string bytes;
        if (!text_of(t, bytes))
            return false;
        // The offset is taken before the bytes are appended. With 5 bytes in the pool, "abc" gets
        // first 5 and count 3, and the pool then holds 8.
        attribute_.first = static_cast<std::uint32_t>(model_.bytes.size());
        attribute_.count = static_cast<std::uint32_t>(bytes.size());
        model_.bytes += bytes;
        if (attribute_.count == 0)
            attribute_.state = value_state::null;
        return true;
    }

    bool element(const token& t) {
        const bool missing = t.what == token::form::null;
        dump_element e; // Missing until the token says otherwise
        switch (pool_of(attribute_.type)) {
        case element_pool::integers:
            if (!missing && !int32_of(t, e.integer))
                return false;
            break;
        case element_pool::reals:
            e.real.missing = missing;
            if (!missing && !real_of(t, e.real.value))
                return false;
            break;
        case element_pool::bytes: // a String is one JSON string, never an array
        case element_pool::none:
            return fail("expected no array");
        }
        model_.add_element(attribute_.type, e);
        return true;
    }

    // An object or an array begins where the parser stands.
    bool open(char bracket) {
        // Only the depth is tracked in a skipped value: for "notes":[["a"]] it goes 1, 2, 1, 0,
        // and reading resumes after the last bracket. No frame is pushed, so close() must test the
        // depth before it pops one.
        if (skipping_ > 0) {
            ++skipping_;
            return true;
        }
        const bool object = bracket == '{';
        if (frames_.empty()) {
            if (!object)
                return fail("expected '{'");
            frames_.push_back({place::document});
            return true;
        }
        switch (top().where) {
        case place::document:
            if (key_ == "definitions") {
                if (object)
                    return fail("definitions is an array");
                note(has_definitions);
                frames_.push_back({place::definitions});
                return true;
            }
            return skip_unless({"format", "version", "line_end", "text_encoding", "total"});
        case place::definitions:
            if (!object)
                return fail("expected '{'");
            // Starts from a clean definition, so nothing is left over from the one before. The
            // current number of objects is noted as its first; close() subtracts it from the later
            // number to get the count.
            definition_ = {definition_kind::template_definition,
                           {},
                           0,
                           static_cast<std::uint32_t>(model_.objects.size()),
                           0};
            frames_.push_back({place::definition});
            return true;
        case place::definition:
            if (key_ == "root") {
                if (!object)
                    return fail("root is an object or null");
                if (!seen(has_kind))
                    return fail("kind must come before root");
                // Set before the tree is read, as each attribute in it depends on this; hence the
                // rule that kind precedes root.
                with_values_ = definition_.kind == definition_kind::instance;
                return open_object(0);
            }
            return skip_unless({"kind", "name", "memory"});
        case place::object:
            if (key_ == "attributes" || key_ == "children") {
                if (object)
                    return fail(key_ + " is an array");
                // The attributes of an object lie side by side in the model, as no other object
                // can open before this array closes. A start and a count are therefore enough to
                // find them.
                if (key_ == "attributes")
                    model_.objects[top().object].first_attribute =
                        static_cast<std::uint32_t>(model_.attributes.size());
                frames_.push_back({key_ == "attributes" ? place::attributes : place::children});
                return true;
            }
            return skip_unless({"name"});
        case place::children:
            if (!object)
                return fail("expected '{'");
            // The top frame is the children array, so the parent object is the one below it.
            // Children of a root at depth 0 get depth 1, theirs depth 2.
            return open_object(model_.objects[frames_[frames_.size() - 2].object].depth + 1);
        case place::attributes:
            if (!object)
                return fail("expected '{'");
            // The attribute is built apart from the model and added when it ends, so the previous
            // one's type, value and state must be cleared here.
            attribute_ = {{}, value_type::integer, value_state::present, 0, 0, 0};
            state_.clear();
            frames_.push_back({place::attribute});
            return true;
        case place::attribute:
            if (key_ == "value") {
                if (!value_start())
                    return false;
                // Only types with elements take an array, and a String, though it has elements, is
                // written as one JSON string.
                if (object || attribute_.type == value_type::string ||
                    !has_elements(attribute_.type))
                    return fail(attribute_.type == value_type::string ? "expected a string"
                                : attribute_.type == value_type::real
                                    ? "expected a number"
                                    : "expected a whole number within 32 bits");
                attribute_.first = static_cast<std::uint32_t>(model_.pool_size(attribute_.type));
                frames_.push_back({place::elements});
                return true;
            }
            return skip_unless({"name", "type", "state"});
        case place::elements:
            return fail("expected an element");
        }
        return false;
    }

    // An object or array as the value of a member: refused where a string or a number
    // belongs, else passed over (a member this reader does not know).
    bool skip_unless(std::initializer_list<std::string_view> scalars) {
        for (const std::string_view scalar : scalars)
            if (key_ == scalar)
                return fail("\"" + key_ + "\" is a string or a number");
        // The bracket just read counts as depth 1, and its closing one brings the depth back to 0.
        skipping_ = 1;
        return true;
    }

    bool open_object(std::uint32_t depth) {
        // The frame takes the current size as its index, which is the place the next line fills;
        // the two steps belong in this order. Since parents are added before their children, the
        // list comes out in preorder.
        frames_.push_back({place::object, 0, static_cast<std::uint32_t>(model_.objects.size())});
        model_.objects.push_back({{}, depth, 0, 0});
        return true;
    }

    // The innermost object or array ends.
    bool close() {
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        // The frame is copied before it is removed, and from then on top() is the enclosing one.
        // The attributes case relies on this to reach the object the array belongs to.
        const frame ended = frames_.back();
        frames_.pop_back();
        switch (ended.where) {
        case place::document:
            // Both bits must be set. The check sits at the end because members may come in almost
            // any order, and a document cut down to its header is refused here.
            if ((ended.seen & (has_definitions | has_total)) != (has_definitions | has_total))
                return fail("a document without \"definitions\" or \"total\"");
            return true;
        case place::definition:
            if ((ended.seen & (has_kind | has_name)) != (has_kind | has_name))
                return fail("a definition without kind or name");
            definition_.object_count =
                static_cast<std::uint32_t>(model_.objects.size()) - definition_.first_object;
            model_.definitions.push_back(definition_);
            return true;
        case place::object:
            return (ended.seen & has_name) != 0 || fail("an object without a name");
        case place::attributes: {
            dump_object& o = model_.objects[top().object];
            o.attribute_count =
                static_cast<std::uint32_t>(model_.attributes.size()) - o.first_attribute;
            return true;
        }
        case place::attribute:
            return end_attribute(ended.seen);
        case place::elements:
            attribute_.count =
                static_cast<std::uint32_t>(model_.pool_size(attribute_.type)) - attribute_.first;
            // An empty array is read as NULL, just like an empty String, so [] and null give the
            // same state.
            if (attribute_.count == 0)
                attribute_.state = value_state::null;
            return true;
        case place::definitions:
        case place::children:
            return true;
        }
        return false;
    }

    bool end_attribute(std::uint32_t members) {
        // A value is required only in an instance; elsewhere value_start has refused it already.
        const bool complete = (members & has_name) && (members & has_type) &&
                              (!with_values_ || (members & has_value));
        if (!complete)
            return fail(with_values_ ? "an attribute without name, type or value"
                                     : "an attribute without name or type");
        const std::string_view expected = attribute_.state == value_state::missing ? "Missing"
                                          : attribute_.state == value_state::null  ? "NULL"
                                                                                   : "";
        // The state is optional, but if given it must agree with the value. An Integer with null
        // may say "Missing" and not "NULL"; a present value goes with no state at all.
        if (!state_.empty() && state_ != expected)
            return fail("state \"" + state_ + "\" does not go with this value of type " +
                        std::string(type_word(attribute_.type)));
        model_.attributes.push_back(attribute_);
        return true;
    }

    dump_model& model_;
    const std::size_t& line_;
    first_failure failures_;
    text_encoding encoding_ = text_encoding::utf8;
    std::vector<frame> frames_;
    std::string key_;              // the member whose value comes next
    std::size_t skipping_ = 0;     // depth inside a value passed over
    dump_definition definition_{}; // the definition being read
    bool with_values_ = false;     // it is an instance
    dump_attribute attribute_{};   // the attribute being read
    std::string state_;            // and its "state", if any
};

} // namespace

std::optional<read_failure> read_json(std::string_view text, dump_model& model) {
    std::string copy;
    // The copy is declared outside the call because the view may point into it until the parse is
    // over. Likewise the line must outlive the builder and the iterators, which all refer to it.
    const std::string_view read = with_largest_doubles(text, copy);
    std::size_t line = 1;
    dump_builder builder(model, line);
    const bool parsed =
        json::sax_parse(counting_iterator(read.data(), &line),
                        counting_iterator(read.data() + read.size(), &line), &builder);
    // The parser's result covers both kinds of failure, text that is no JSON and a member the
    // builder refused, and finish turns it into the answer.
    return builder.finish(parsed);
}

} // namespace reposit_tool
