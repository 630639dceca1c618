// SPDX-License-Identifier: Apache-2.0
// Reads the JSON form of a dump (docs/json.md) back into a dump_model.
#include "json_reader.h"

#include "json_writer.h"
#include "number_text.h"
#include "text_escapes.h"

#include <algorithm>
#include <string>
#include <vector>

namespace reposit_tool {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The JSON text as tokens, with the line of each.
class json_cursor {
  public:
    explicit json_cursor(std::string_view text) : text_(text) {}

    std::size_t line() const { return line_; }
    bool at_end() {
        skip_space();
        return at_ >= text_.size();
    }
    char peek() {
        skip_space();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    bool take(char c) {
        if (peek() != c)
            return false;
        ++at_;
        return true;
    }
    bool take_word(std::string_view word) {
        skip_space();
        if (!text_.substr(at_).starts_with(word))
            return false;
        at_ += word.size();
        return true;
    }

    // A number as JSON writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    bool number(std::string_view& text) {
        skip_space();
        const std::size_t start = at_;
        take_if('-');
        if (take_if('0')) {
        } else if (!digits()) {
            return false;
        }
        if (take_if('.') && !digits())
            return false;
        if (take_if('e') || take_if('E')) {
            if (!take_if('+'))
                take_if('-');
            if (!digits())
                return false;
        }
        text = text_.substr(start, at_ - start);
        return true;
    }

    // A string's characters as bytes: UTF-8, or with Latin-1 one byte per character, which
    // must then be at most U+00FF. Returns an error text, empty on success.
    std::string string(std::string& out, text_encoding encoding) {
        if (!take('"'))
            return "expected a string";
        for (;;) {
            if (at_ >= text_.size())
                return "the text ends inside a string";
            const char c = text_[at_];
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"') {
                ++at_;
                return {};
            }
            std::uint32_t code;
            if (c == '\\') {
                if (std::string error = escape(code); !error.empty())
                    return error;
            } else if (byte < 0x20) {
                return "a control character inside a string";
            } else if (byte < 0x80) {
                code = byte;
                ++at_;
            } else {
                const std::size_t length = utf8_length(text_, at_);
                if (length == 0)
                    return "a string that is not UTF-8";
                if (encoding == text_encoding::utf8) {
                    out += text_.substr(at_, length);
                    at_ += length;
                    continue;
                }
                code = decode_utf8(text_.substr(at_, length));
                at_ += length;
            }
            if (std::string error = append_code(out, code, encoding); !error.empty())
                return error;
        }
    }

    // Passes over one value of any kind, nested arrays and objects included, without
    // recursion.
    bool skip_value() {
        std::vector<char> closers;
        do {
            const char c = peek();
            std::string ignored;
            std::string_view number_text;
            if (c == '{' || c == '[') {
                ++at_;
                closers.push_back(c == '{' ? '}' : ']');
                if (take(closers.back())) {
                    closers.pop_back();
                } else if (c == '{' && !key_and_colon()) {
                    return false;
                } else {
                    continue;
                }
            } else if (c == '"') {
                if (!string(ignored, text_encoding::utf8).empty())
                    return false;
            } else if (!take_word("true") && !take_word("false") && !take_word("null") &&
                       !number(number_text)) {
                return false;
            }
            while (!closers.empty() && take(closers.back()))
                closers.pop_back();
            if (!closers.empty()) {
                if (!take(','))
                    return false;
                if (closers.back() == '}' && !key_and_colon())
                    return false;
            }
        } while (!closers.empty());
        return true;
    }

  private:
    bool key_and_colon() {
        std::string ignored;
        return string(ignored, text_encoding::utf8).empty() && take(':');
    }

    void skip_space() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n')
                ++line_;
            else if (c != ' ' && c != '\t' && c != '\r')
                return;
            ++at_;
        }
    }
    bool take_if(char c) {
        if (at_ >= text_.size() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }
    bool digits() {
        const std::size_t start = at_;
        while (at_ < text_.size() && is_digit(text_[at_]))
            ++at_;
        return at_ > start;
    }

    bool hex4(std::uint32_t& code) {
        if (at_ + 4 > text_.size())
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            const int digit = is_digit(c)            ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    std::string escape(std::uint32_t& code) {
        ++at_; // the backslash
        if (at_ >= text_.size())
            return "the text ends inside a string";
        const char c = text_[at_++];
        constexpr std::string_view simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
        if (const std::size_t found = simple.find(c); found != simple.npos) {
            code = static_cast<unsigned char>(meaning[found]);
            return {};
        }
        if (c != 'u' || !hex4(code))
            return "a bad escape in a string";
        if (code >= 0xdc00 && code <= 0xdfff)
            return "a lone low surrogate in a string";
        if (code >= 0xd800 && code <= 0xdbff) {
            std::uint32_t low;
            if (!take_if('\\') || !take_if('u') || !hex4(low) || low < 0xdc00 || low > 0xdfff)
                return "a lone high surrogate in a string";
            code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
        }
        return {};
    }

    static std::uint32_t decode_utf8(std::string_view sequence) {
        const auto lead = static_cast<unsigned char>(sequence[0]);
        std::uint32_t code = sequence.size() == 2   ? lead & 0x1fu
                             : sequence.size() == 3 ? lead & 0x0fu
                                                    : lead & 0x07u;
        for (std::size_t i = 1; i < sequence.size(); ++i)
            code = (code << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3fu);
        return code;
    }

    static std::string append_code(std::string& out, std::uint32_t code, text_encoding encoding) {
        if (encoding == text_encoding::latin1) {
            if (code > 0xff)
                return "a character above U+00FF in a Latin-1 document";
            out += static_cast<char>(code);
        } else if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
        return {};
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

class json_parser {
  public:
    json_parser(std::string_view text, dump_model& model) : json_(text), model_(model) {}

    std::optional<read_failure> run() { return failures_.finish(read_document(), model_); }

  private:
    bool fail(std::string message) { return failures_.set(json_.line(), std::move(message)); }
    bool expect(char c) { return json_.take(c) || fail(std::string("expected '") + c + "'"); }

    bool text(std::string& out) {
        out.clear();
        const std::string error = json_.string(out, encoding_);
        return error.empty() || fail(error);
    }
    bool name(std::string_view& kept) {
        std::string bytes;
        if (!text(bytes))
            return false;
        kept = model_.keep(bytes);
        return true;
    }
    bool int32(std::int32_t& number) {
        std::string_view digits;
        return (json_.number(digits) && parse_int32(digits, number)) ||
               fail("expected a whole number within 32 bits");
    }
    bool real(double& number) {
        std::string_view digits;
        if (json_.peek() == '"') {
            std::string word;
            return (text(word) &&
                    (word == "nan" || word == "-nan" || word == "inf" || word == "-inf") &&
                    parse_real(word, number)) ||
                   fail("expected a number, or \"nan\", \"-nan\", \"inf\" or \"-inf\"");
        }
        return (json_.number(digits) && parse_real(digits, number)) || fail("expected a number");
    }

    // Calls `member(key)` for each member of an object, with every key so far (this one
    // included) in `keys`; `member` reads the value.
    template <class Member> bool members(std::vector<std::string>& keys, Member&& member) {
        if (!expect('{'))
            return false;
        if (json_.take('}'))
            return true;
        do {
            std::string key;
            if (!text(key) || !expect(':'))
                return false;
            keys.push_back(key);
            if (!member(key))
                return false;
        } while (json_.take(','));
        return expect('}');
    }
    static bool has(const std::vector<std::string>& keys, std::string_view key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    template <class Element> bool elements(Element&& element) {
        if (!expect('['))
            return false;
        if (json_.take(']'))
            return true;
        do {
            if (!element())
                return false;
        } while (json_.take(','));
        return expect(']');
    }
    bool skip() { return json_.skip_value() || fail("expected a JSON value"); }

    bool read_document() {
        std::vector<std::string> keys;
        const bool read = members(keys, [&](const std::string& key) {
            std::string word;
            if (key == "format")
                return (text(word) && word == json_format_name) ||
                       fail("not the JSON form of a reposit dump");
            if (key == "version") {
                std::int32_t version;
                return (int32(version) && version <= json_format_version) ||
                       fail("a version this reposit does not know");
            }
            if (key == "line_end")
                return text(word) && set_line_end(word);
            if (key == "text_encoding")
                return text(word) && set_encoding(word, has(keys, "definitions"));
            if (key == "definitions")
                return elements([&] { return read_definition(); });
            if (key == "total")
                return int32(model_.total);
            return skip();
        });
        if (!read)
            return false;
        if (!has(keys, "definitions") || !has(keys, "total"))
            return fail("a document without \"definitions\" or \"total\"");
        return json_.at_end() || fail("text after the document");
    }

    bool set_line_end(std::string_view word) {
        if (word != "LF" && word != "CRLF")
            return fail("line_end is \"LF\" or \"CRLF\"");
        model_.ends = word == "LF" ? line_end::lf : line_end::crlf;
        return true;
    }
    bool set_encoding(std::string_view word, bool too_late) {
        if (too_late)
            return fail("text_encoding must come before the definitions");
        for (const text_encoding encoding : {text_encoding::utf8, text_encoding::latin1})
            if (word == encoding_word(encoding)) {
                encoding_ = encoding;
                return true;
            }
        return fail("text_encoding is \"UTF-8\" or \"Latin-1\"");
    }

    bool read_definition() {
        std::optional<definition_kind> kind;
        std::vector<std::string> keys;
        dump_definition definition{definition_kind::template_definition,
                                   {},
                                   0,
                                   static_cast<std::uint32_t>(model_.objects.size()),
                                   0};
        const bool read = members(keys, [&](const std::string& key) {
            std::string word;
            definition_kind k;
            if (key == "kind") {
                if (!text(word) || !kind_of_word(word, k))
                    return fail("kind is \"Template\", \"Access\" or \"Instance\"");
                kind = definition.kind = k;
                return true;
            }
            if (key == "name")
                return name(definition.name);
            if (key == "memory")
                return int32(definition.memory);
            if (key == "root") {
                if (!kind)
                    return fail("kind must come before root");
                return json_.take_word("null") || read_tree(*kind == definition_kind::instance);
            }
            return skip();
        });
        if (!read)
            return false;
        if (!kind || !has(keys, "name"))
            return fail("a definition without kind or name");
        definition.object_count =
            static_cast<std::uint32_t>(model_.objects.size()) - definition.first_object;
        model_.definitions.push_back(definition);
        return true;
    }

    // One frame per open object: its index, and whether a member has been read yet.
    struct open_object {
        std::uint32_t index;
        bool named = false;
        bool started = false;
    };

    bool open(std::vector<open_object>& stack) {
        if (!expect('{'))
            return false;
        stack.push_back({static_cast<std::uint32_t>(model_.objects.size())});
        model_.objects.push_back({{}, static_cast<std::uint32_t>(stack.size() - 1), 0, 0});
        return true;
    }

    // Ends the innermost object; its parent, if any, goes on in its children.
    bool close(std::vector<open_object>& stack) {
        if (!stack.back().named)
            return fail("an object without a name");
        stack.pop_back();
        if (stack.empty() || json_.take(']'))
            return true;
        return expect(',') && open(stack);
    }

    bool read_tree(bool with_values) {
        std::vector<open_object> stack;
        if (!open(stack))
            return false;
        while (!stack.empty()) {
            open_object& frame = stack.back();
            const bool more = frame.started ? json_.take(',') : json_.peek() != '}';
            frame.started = true;
            if (!more) {
                if (!expect('}') || !close(stack))
                    return false;
                continue;
            }
            std::string key;
            if (!text(key) || !expect(':'))
                return false;
            dump_object& object = model_.objects[frame.index];
            if (key == "name") {
                if (!name(object.name))
                    return false;
                frame.named = true;
            } else if (key == "attributes") {
                if (!read_attributes(object, with_values))
                    return false;
            } else if (key == "children") {
                if (!expect('['))
                    return false;
                if (!json_.take(']') && !open(stack))
                    return false;
            } else if (!skip()) {
                return false;
            }
        }
        return true;
    }

    bool read_attributes(dump_object& object, bool with_values) {
        object.first_attribute = static_cast<std::uint32_t>(model_.attributes.size());
        const bool read = elements([&] { return read_attribute(with_values); });
        object.attribute_count =
            static_cast<std::uint32_t>(model_.attributes.size()) - object.first_attribute;
        return read;
    }

    bool read_attribute(bool with_values) {
        dump_attribute attribute{{}, value_type::integer, value_state::present, 0, 0, 0};
        std::vector<std::string> keys;
        std::string state;
        const bool read = members(keys, [&](const std::string& key) {
            std::string word;
            if (key == "name")
                return name(attribute.name);
            if (key == "type")
                return text(word) &&
                       (type_of_word(word, attribute.type) || fail("an unknown attribute type"));
            if (key == "value") {
                if (!with_values)
                    return fail("an attribute of a template or access carries no value");
                if (!has(keys, "type"))
                    return fail("type must come before value");
                return read_value(attribute);
            }
            if (key == "state")
                return text(state);
            return skip();
        });
        if (!read)
            return false;
        if (!has(keys, "name") || !has(keys, "type") || (with_values && !has(keys, "value")))
            return fail(with_values ? "an attribute without name, type or value"
                                    : "an attribute without name or type");
        const std::string_view expected = attribute.state == value_state::missing ? "Missing"
                                          : attribute.state == value_state::null  ? "NULL"
                                                                                  : "";
        if (!state.empty() && state != expected)
            return fail("state \"" + state + "\" does not go with this value of type " +
                        std::string(type_word(attribute.type)));
        model_.attributes.push_back(attribute);
        return true;
    }

    // null is Missing for scalars and NULL for the rest; an empty String or array is NULL,
    // as the dump shows it.
    bool read_value(dump_attribute& attribute) {
        const bool elements_type = has_elements(attribute.type);
        if (json_.take_word("null")) {
            attribute.state = elements_type ? value_state::null : value_state::missing;
            return true;
        }
        if (attribute.type == value_type::real)
            return real(attribute.scalar);
        if (!elements_type) {
            std::int32_t number;
            if (!int32(number))
                return false;
            attribute.scalar = number;
            return true;
        }
        const std::size_t before = model_.pool_size(attribute.type);
        attribute.first = static_cast<std::uint32_t>(before);
        const bool read = attribute.type == value_type::string
                              ? read_string_value()
                              : elements([&] { return read_element(attribute.type); });
        attribute.count = static_cast<std::uint32_t>(model_.pool_size(attribute.type) - before);
        if (attribute.count == 0)
            attribute.state = value_state::null;
        return read;
    }

    bool read_string_value() {
        std::string bytes;
        if (!text(bytes))
            return false;
        model_.bytes += bytes;
        return true;
    }

    bool read_element(value_type type) {
        const bool missing = json_.take_word("null");
        if (type == value_type::intarray) {
            std::int32_t number = missing_int;
            if (!missing && !int32(number))
                return false;
            model_.integers.push_back(number);
            return true;
        }
        real_element element{0, missing};
        if (!missing && !real(element.value))
            return false;
        model_.reals.push_back(element);
        return true;
    }

    json_cursor json_;
    dump_model& model_;
    text_encoding encoding_ = text_encoding::utf8;
    first_failure failures_;
};

} // namespace

std::optional<read_failure> read_json(std::string_view text, dump_model& model) {
    return json_parser(text, model).run();
}

} // namespace reposit_tool
