// SPDX-License-Identifier: Apache-2.0
// Reads a saved file, as rp_save writes it, into a dump_model.
#include "saved_reader.h"

#include "number_text.h"
#include "text_escapes.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <utility>

namespace reposit_tool {

namespace {

// Parses a saved text line by line into the flat arrays of a dump_model, each definition and
// object noting where its own run begins. The indentation gives the nesting: none for Instance and
// End, depth plus one for an Object, depth plus two for its attributes. The reader keeps the open
// instance and the last depth to check that each line stands where it may, and adds up memory
// charges and counts along the way. The End line must repeat those counts, and the first failure
// stops the reading.
constexpr std::string_view format_line = "reposit_int saved 1";
constexpr std::string_view format_prefix = "reposit_int saved ";

// What the library charges an instance's records and buffers (docs/dump.md).
constexpr std::int64_t instance_header = 45; // plus the name's length
constexpr std::int64_t object_record = 48;
constexpr std::int64_t attribute_record = 40;

// Printable ASCII apart from the quote and the backslash; other bytes must come as escapes.
constexpr bool stands_for_itself(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\';
}

// The bytes the inside of a quoted word spells, or nothing for a bad escape or a byte that
// must be escaped.
std::optional<std::string> unquote(std::string_view inside) {
    // The inside a\x0Ab gives three bytes: a, a line feed and b.
    std::string bytes;
    for (std::size_t at = 0; at < inside.size(); ++at) {
        const char c = inside[at];
        if (c != '\\') {
            if (!stands_for_itself(static_cast<unsigned char>(c)))
                return std::nullopt;
            bytes += c;
            continue;
        }
        if (at + 1 >= inside.size())
            return std::nullopt;
        const char escaped = inside[++at];
        if (escaped == '\\' || escaped == '"') {
            bytes += escaped;
            continue;
        }
        // Here `at` stands on the x, so both digits must lie at the next two positions.
        if (escaped != 'x' || at + 2 >= inside.size())
            return std::nullopt;
        const int high = hex_digit_value(inside[at + 1]), low = hex_digit_value(inside[at + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high << 4 | low);
        at += 2;
    }
    return bytes;
}

// The words of a line, one space apart; a word is bare up to a space, or quoted.
class words {
  public:
    explicit words(std::string_view line) : rest_(line) {}

    bool next(std::string_view& word) {
        if (!more_)
            return false;
        std::size_t length = std::min(rest_.find(' '), rest_.size());
        // A quoted word may hold spaces, so its length runs to the closing quote. Without one, the
        // length up to the first space stands, and is_quoted or unquote refuses the word later.
        if (rest_.starts_with('"'))
            for (std::size_t at = 1; at < rest_.size(); ++at) {
                if (rest_[at] == '"') {
                    length = at + 1;
                    break;
                }
                // Skips the byte after a backslash, so that an escaped quote does not end the
                // word.
                at += rest_[at] == '\\';
            }
        word = rest_.substr(0, length);
        rest_.remove_prefix(length);
        more_ = !rest_.empty();
        // After a word comes the end of the line or a space: "a"b is refused. A space at the
        // line's end leaves more_ set, so done() is false, and a doubled space makes the next word
        // empty, which fails.
        if (more_) {
            if (rest_.front() != ' ')
                return false;
            rest_.remove_prefix(1);
        }
        return !word.empty();
    }
    bool done() const { return !more_; }

  private:
    std::string_view rest_;
    bool more_ = true;
};

bool is_quoted(std::string_view word) {
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    return word.size() >= 2 && word.starts_with('"') && word.ends_with('"');
}

// A bare word is the name as it stands; escapes are decoded only inside quotes.
std::optional<std::string> name_of(std::string_view word) {
    if (!word.starts_with('"'))
        return std::string(word);
    if (!is_quoted(word))
        return std::nullopt;
    return unquote(word.substr(1, word.size() - 2));
}

// A real as rp_save writes it: the shortest decimal, inf, -inf, or a NaN as "nan:" and its
// 16 hexadecimal bits.
bool parse_saved_real(std::string_view word, double& value) {
    if (word.starts_with("nan:")) {
        const std::string_view digits = word.substr(4);
        std::uint64_t bits = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
        value = std::bit_cast<double>(bits);
        // Only a NaN differs from itself, so the bits of an ordinary number, such as
        // nan:3ff0000000000000 for 1.0, are refused.
        return digits.size() == 16 && error == std::errc{} && end == digits.data() + 16 &&
               value != value;
    }
    // parse_real also takes a plain nan, which the self-comparison turns away.
    return !word.starts_with('+') && parse_real(word, value) && value == value;
}

bool parse_count(std::string_view word, std::int32_t& count) {
    // The sign is tested on the text because "-0" would otherwise read as a valid 0.
    return !word.starts_with('-') && !word.starts_with('+') && parse_int32(word, count);
}

// Serves one text: the counters, the totals and the failure start fresh with the object and are
// not reset by read().
class saved_reader {
  public:
    explicit saved_reader(dump_model& model) : model_(model) {}

    std::optional<read_failure> read(std::string_view text) {
        std::size_t number = 0;
        bool ended = false;
        while (!text.empty() && !failures_.failed()) {
            ++number;
            const std::size_t feed = text.find('\n');
            // Each line, the last included, must end in a line feed; a remainder without one means
            // the file was cut short.
            if (feed == std::string_view::npos) {
                failures_.set(number, "the file ends before its last line");
                break;
            }
            std::string_view line = text.substr(0, feed);
            text.remove_prefix(feed + 1);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            // Even an empty line after the End line is a failure.
            if (ended)
                failures_.set(number, "text follows the last line");
            else if (number == 1)
                first_line(number, line);
            else
                ended = take(number, line);
        }
        if (!failures_.failed() && !ended)
            failures_.set(number + 1, "the file ends before its last line");
        // After a good End line this does nothing; after a failure it still gives the open
        // definition its object count and memory.
        close_instance();
        // The sum is kept in 64 bits and wraps to 32 only here: 2147483648 becomes -2147483648.
        model_.total = static_cast<std::int32_t>(static_cast<std::uint32_t>(total_));
        return failures_.finish(!failures_.failed(), model_);
    }

  private:
    // "reposit_int saved 2" is told apart from text that is no saved file at all.
    void first_line(std::size_t number, std::string_view line) {
        if (line != format_line)
            failures_.set(number, line.starts_with(format_prefix)
                                      ? "a saved file of a version this tool does not read"
                                      : "not a saved file");
    }

    // One line after the first; true for the last line.
    bool take(std::size_t number, std::string_view line) {
        // A line of spaces only yields its whole length as indentation, and then fails for want of
        // a keyword. The false returned below means either a line taken or a failure; read() tells
        // them apart through failures_.
        const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
        words rest(line.substr(indent));
        std::string_view keyword;
        value_type type;
        if (!rest.next(keyword))
            return failures_.set(number, "not a line of a saved file");
        if (indent == 0 && keyword == "Instance")
            return instance_line(number, rest);
        if (indent == 0 && keyword == "End")
            return end_line(number, rest);
        // One space before Object is the root at depth 0, two spaces its child at depth 1.
        if (indent > 0 && keyword == "Object")
            return object_line(number, indent - 1, rest);
        // The root's attributes stand at two spaces, the same indentation as its child objects;
        // the keyword decides between them.
        if (indent > 1 && type_of_word(keyword, type))
            return attribute_line(number, indent - 2, type, rest);
        return failures_.set(number, "not a line of a saved file");
    }

    void close_instance() {
        // Called before each new instance, at the End line and once more after the loop, so it
        // must do nothing when no instance is open, or the total would be charged twice.
        if (!instance_)
            return;
        dump_definition& definition = model_.definitions.back();
        definition.object_count =
            static_cast<std::uint32_t>(model_.objects.size() - definition.first_object);
        definition.memory = static_cast<std::int32_t>(static_cast<std::uint32_t>(memory_));
        total_ += memory_;
        instance_ = false;
    }

    bool instance_line(std::size_t number, words& rest) {
        close_instance();
        std::string_view word;
        std::optional<std::string> name;
        if (!rest.next(word) || !(name = name_of(word)))
            return failures_.set(number, "not a line of a saved file");
        // The second word is optional: a line that ends after the name is an instance without a
        // template, and object lines under it are refused.
        named_template_ = rest.next(word) && name_of(word);
        if (!rest.done())
            return failures_.set(number, "not a line of a saved file");
        model_.definitions.push_back({definition_kind::instance, model_.keep(*name), 0,
                                      static_cast<std::uint32_t>(model_.objects.size()), 0});
        // The decoded name is charged, not its spelling: "pump" gives 45 + 4 = 49.
        memory_ = instance_header + static_cast<std::int64_t>(name->size());
        instance_ = true;
        ++instances_;
        // Makes the next object line the root of this instance.
        depth_ = -1;
        return false;
    }

    bool object_line(std::size_t number, std::size_t depth, words& rest) {
        std::string_view word;
        std::optional<std::string> name;
        if (!rest.next(word) || !(name = name_of(word)) || !rest.done())
            return failures_.set(number, "not a line of a saved file");
        const bool root = depth == 0;
        // The first object of an instance, and no later one, has depth 0, and depth grows by one
        // at most: after an object at depth 2 the next may be at 1, 2 or 3, not at 0 or 4.
        if (!instance_ || !named_template_ || root != (depth_ < 0) ||
            static_cast<long long>(depth) > depth_ + 1)
            return failures_.set(number, "the line does not stand where it belongs");
        // The object's attributes start at the current end of the shared array; its count grows as
        // their lines arrive.
        model_.objects.push_back({model_.keep(*name), static_cast<std::uint32_t>(depth),
                                  static_cast<std::uint32_t>(model_.attributes.size()), 0});
        depth_ = static_cast<long long>(depth);
        memory_ += object_record;
        ++objects_;
        return false;
    }

    bool attribute_line(std::size_t number, std::size_t depth, value_type type, words& rest) {
        std::string_view word;
        std::optional<std::string> name;
        if (!rest.next(word) || !(name = name_of(word)))
            return failures_.set(number, "not a line of a saved file");
        // Attributes belong to the object read last, so they must come before its children. This
        // keeps each object's attributes in one unbroken run.
        if (!instance_ || depth_ < 0 || static_cast<long long>(depth) != depth_)
            return failures_.set(number, "the line does not stand where it belongs");
        dump_attribute attribute{model_.keep(*name), type, value_state::present, 0, 0, 0};
        if (!value_of(number, attribute, rest))
            return false;
        if (!rest.done())
            return failures_.set(number, "the values do not match their count");
        // Added only once the whole line has been read, so a refused line leaves no attribute,
        // though its elements may already be in the pool.
        model_.attributes.push_back(attribute);
        ++model_.objects.back().attribute_count;
        memory_ += attribute_record;
        ++attributes_;
        return false;
    }

    // The value words of an attribute line; false, the failure set, when they do not read.
    bool value_of(std::size_t number, dump_attribute& attribute, words& rest) {
        std::string_view word;
        std::int32_t count = 0;
        if (!has_elements(attribute.type)) {
            std::int32_t integer = 0;
            const bool real = attribute.type == value_type::real;
            if (!rest.next(word) ||
                !(real ? parse_saved_real(word, attribute.scalar) : parse_int32(word, integer)))
                return failures_.set(number, "malformed number");
            // A double holds every 32-bit integer exactly.
            if (!real)
                attribute.scalar = integer;
            const bool missing =
                real ? attribute.scalar == RP_MISSING_REAL : integer == RP_MISSING_INT;
            attribute.state = missing ? value_state::missing : value_state::present;
            return true;
        }
        if (!rest.next(word) || !parse_count(word, count))
            return failures_.set(number, "malformed number");
        // Taken before any element is added, so it is the index of the attribute's first one.
        attribute.first = static_cast<std::uint32_t>(model_.pool_size(attribute.type));
        attribute.count = static_cast<std::uint32_t>(count);
        // A count of 0 means null; a string must still be followed by a quoted word, which is then
        // empty.
        attribute.state = count == 0 ? value_state::null : value_state::present;
        if (attribute.type == value_type::string) {
            std::optional<std::string> bytes;
            if (!rest.next(word) || !is_quoted(word) ||
                !(bytes = unquote(word.substr(1, word.size() - 2))))
                return failures_.set(number, "malformed quoted text");
            // The count is of decoded bytes: "a\x0Ab" needs a count of 3.
            if (bytes->size() != static_cast<std::size_t>(count))
                return failures_.set(number, "the values do not match their count");
            for (const char byte : *bytes)
                model_.add_element(attribute.type, {byte, missing_int, {0, true}});
            // Three bytes are charged as 4, an empty string as nothing.
            memory_ += count > 0 ? count + 1 : 0;
            return true;
        }
        // Too few values fail here; too many are left over for the done() test in attribute_line.
        for (std::int32_t i = 0; i < count; ++i) {
            dump_element element;
            if (!rest.next(word))
                return failures_.set(number, "the values do not match their count");
            const bool read = attribute.type == value_type::intarray
                                  ? parse_int32(word, element.integer)
                                  : parse_saved_real(word, element.real.value);
            if (!read)
                return failures_.set(number, "malformed number");
            element.real.missing = element.real.value == RP_MISSING_REAL;
            model_.add_element(attribute.type, element);
        }
        // Widened before multiplying, since a large count times 8 would overflow 32 bits: ten
        // integers cost 40, ten reals 80.
        memory_ += std::int64_t{count} * (attribute.type == value_type::intarray ? 4 : 8);
        return true;
    }

    bool end_line(std::size_t number, words& rest) {
        // The last instance has no Instance line after it to close it.
        close_instance();
        // The figures must come in this order, as in "End 1 instances 2 objects 5 attributes".
        for (const auto& [count, word] : {std::pair{instances_, std::string_view("instances")},
                                          std::pair{objects_, std::string_view("objects")},
                                          std::pair{attributes_, std::string_view("attributes")}}) {
            std::string_view figure, what;
            long long stated = -1;
            // The failure is set and true returned all the same, as this was an End line; read()
            // stops on the failure.
            if (!rest.next(figure) || !rest.next(what) || what != word)
                return failures_.set(number, "not a line of a saved file"), true;
            const auto [end, error] =
                std::from_chars(figure.data(), figure.data() + figure.size(), stated);
            if (error != std::errc{} || end != figure.data() + figure.size() || stated != count)
                return failures_.set(number, "the counts of the last line do not match the file"),
                       true;
        }
        if (!rest.done())
            failures_.set(number, "not a line of a saved file");
        return true;
    }

    // Belongs to the caller and is filled as lines are read, so after a failure it holds what came
    // before.
    dump_model& model_;
    first_failure failures_;
    bool instance_ = false;       // a definition is open
    bool named_template_ = false; // its line names a template, so objects follow
    long long depth_ = -1;        // the depth of the object read last; -1 before the root
    std::int64_t memory_ = 0;     // the open instance's charges so far
    std::int64_t total_ = 0;      // of the instances closed
    long long instances_ = 0, objects_ = 0, attributes_ = 0;
};

} // namespace

bool opens_like_a_saved_file(std::string_view text) {
    // Tests the prefix without the version number, so that a file of another version reaches
    // read_saved and gets the message about its version.
    return text.starts_with(format_prefix);
}

std::optional<read_failure> read_saved(std::string_view text, dump_model& model) {
    return saved_reader(model).read(text);
}

} // namespace reposit_tool
