// SPDX-License-Identifier: Apache-2.0
// The dump reader and the JSON form: what they read, and the line of what they cannot.
#include "dump_memory.h"
#include "dump_reader.h"
#include "dump_writer.h"
#include "json_reader.h"
#include "json_writer.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace {

using namespace reposit_tool;

// Sends text through read_dump, write_dump, write_json and read_json by way of a dump_model, and
// checks that what comes back is the same text, or that text damaged in one place is refused with
// the right message. A read returns something that tests false on success; on failure it holds a
// line and a message, so ASSERT_FALSE around a read means the text was accepted. Models come from
// dump files in the test data or are built by hand. A model built by hand goes through
// link_objects once its objects and definitions are in place, and before it is written.
std::string example_dump() {
    return rp_test::read_file(rp_test::data_path("examples/engine_example.dump"));
}

// The text with the first `old` replaced; the test fails when there is none.
std::string replaced(std::string text, const std::string& old, const std::string& now) {
    // Only the first match is replaced, so `old` has to be long enough to pick out the place a
    // case means to damage.
    const std::size_t at = text.find(old);
    EXPECT_NE(at, std::string::npos) << old;
    // A value must be returned, so the miss is recorded with EXPECT and the text goes back
    // unchanged. A case built from it then also fails later, because good text gives no failure to
    // compare.
    return at == std::string::npos ? text : text.replace(at, old.size(), now);
}

// The number of the line on which `fragment` starts.
std::size_t line_of(const std::string& text, const std::string& fragment) {
    const std::size_t at = text.find(fragment);
    EXPECT_NE(at, std::string::npos) << fragment;
    return 1 + static_cast<std::size_t>(
                   std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// Looks only among the objects of `d`, and needs both the name and the position to match, since
// siblings can share a name. The result refers into the model, so it is good only while the model
// lives and its objects are not added to. The model must hold at least one object, because a miss
// records a failure and returns the first one to give the caller something to refer to.
const dump_object& object_named(const dump_model& model, const dump_definition& d,
                                std::string_view name, std::uint32_t position) {
    for (const dump_object& o : model.objects_of(d))
        if (o.name == name && o.position == position)
            return o;
    ADD_FAILURE() << "no object " << name << "[" << position << "]";
    return model.objects.front();
}

// Works like object_named, but among the attributes of one object, and on a miss falls back to the
// first attribute of the whole model.
const dump_attribute& attribute_named(const dump_model& model, const dump_object& o,
                                      std::string_view name) {
    for (const dump_attribute& a : model.attributes_of(o))
        if (a.name == name)
            return a;
    ADD_FAILURE() << "no attribute " << name;
    return model.attributes.front();
}

TEST(DumpReader, ReadsEveryBlockOfTheExampleOnEitherLineEnd) {
    for (const std::string& text : {example_dump(), with_crlf(example_dump())}) {
        dump_model model;
        ASSERT_FALSE(read_dump(text, model));
        EXPECT_EQ(model.ends, text.find('\r') == std::string::npos ? line_end::lf : line_end::crlf);
        // These counts and figures describe the example file itself, so an edit of that file needs
        // new numbers here. The size is asserted, not just expected, because the fixed indexes up
        // to 5 below rely on it.
        ASSERT_EQ(model.definitions.size(), 6u);
        EXPECT_EQ(model.definitions[0].kind, definition_kind::template_definition);
        EXPECT_EQ(model.definitions[3].name, "Valves");
        EXPECT_EQ(model.definitions[5].memory, 1405);
        EXPECT_EQ(model.total, 3715);

        // A definition's objects start at first_object, and the one at that index is its root.
        const dump_definition& v2 = model.definitions[5];
        const dump_object& engine = model.objects[v2.first_object];
        EXPECT_EQ(model.text_of(attribute_named(model, engine, "name")), "V2 demo");
        const dump_object& cylinder = object_named(model, v2, "Cylinder", 2);
        EXPECT_EQ(cylinder.parent, v2.first_object);
        EXPECT_DOUBLE_EQ(attribute_named(model, cylinder, "bore").scalar, 8.62e-2);
        const auto angles = model.integers_of(attribute_named(model, cylinder, "firing_angles"));
        EXPECT_EQ(std::vector<std::int32_t>(angles.begin(), angles.end()),
                  (std::vector<std::int32_t>{180, 540}));
        // Depth counts from 0 at the root: the engine is 0, a cylinder 1 and a valve 2.
        EXPECT_EQ(object_named(model, v2, "Valve", 2).depth, 2u);

        const dump_definition& reference = model.definitions[4];
        const dump_object& bare = model.objects[reference.first_object];
        // NULL and Missing are separate states, and the reader must not fold one into the other:
        // here the name is NULL while the integer is Missing.
        EXPECT_EQ(attribute_named(model, bare, "name").state, value_state::null);
        EXPECT_EQ(attribute_named(model, bare, "cylinders").state, value_state::missing);

        // The comparison is byte for byte, so the writer has to take the line ends from the model;
        // the CRLF pass would fail if it wrote plain line feeds.
        EXPECT_EQ(write_dump(model), text);
    }
}

TEST(DumpReader, NamesTheLineOfWhatItCannotRead) {
    const std::string good = example_dump();
    struct Case {
        std::string text;
        std::size_t line;
        const char* message;
    };
    // Copied with its exact spacing, because the reader goes by columns. One case keeps the first
    // 62 characters and puts an x in column 63, so the number still starts in column 64 and what
    // is wrong is the character before it.
    const std::string bore =
        "   Real bore                                                   8.6000e-02";
    // The second element of an array, with its index at the end of the line. Cutting the last
    // three characters and adding "(3)" gives an index out of sequence.
    const std::string element =
        "                                                               2           (2)";
    // Expected lines are looked up in the undamaged text. That works because no replacement adds
    // or removes a line before the damaged one. The total case changes 3715 to 3716 and leaves the
    // memory lines alone, so the total line is the one reported.
    const Case cases[] = {
        {"", 0, "the file is empty"},
        {"\nTemplat Engine\n", 2, "expected a Template, Access or Instance line"},
        {replaced(good, "\n Object Engine\n  String name ", "\n  Object Engine\n  String name "), 3,
         "expected an object line indented by 1"},
        {replaced(good, "  EndObject\n  Object FuelSystem", "   EndObject\n  Object FuelSystem"),
         line_of(good, "  EndObject\n  Object FuelSystem"), "EndObject indented by 2"},
        {replaced(good, bore, " " + bore), line_of(good, bore),
         "expected an attribute, an object or EndObject"},
        {replaced(good, bore, bore.substr(0, 62) + "x8.6000e-02"), line_of(good, bore),
         "expected the value in column 64"},
        {replaced(good, "8.6000e-02", "8.6000e-0x"), line_of(good, bore), "expected a real number"},
        {replaced(good, "  Integer cylinders                                            2 ",
                  "  Integer cylinders                                            two"),
         line_of(good, "  Integer cylinders                                            2 "),
         "expected a whole number or Missing"},
        {replaced(good, element, element.substr(0, element.size() - 3) + "(3)"),
         line_of(good, element), "expected (2) at the end"},
        {replaced(good, "Memory used for Template \"Engine\"",
                  "Memory used for Template \"Engin\""),
         line_of(good, "Memory used for Template"),
         "expected 'Memory used for Template \"Engine\" = '"},
        {replaced(good, " = 899\n", " = 899x\n"), line_of(good, " = 899"),
         "expected a whole number"},
        {good.substr(0, good.rfind("Total")), line_of(good, "Total") - 1,
         "the dump is cut short: it ends after this line, where a definition or the total"},
        {replaced(good, "memory = 3715", "memory = 3716"), line_of(good, "Total"),
         "the total is not the sum of the memory lines, 3715"},
        {good + "more\n", line_of(good, "Total") + 1, "text after the total line"},
        {replaced(with_crlf(good), "EndTemplate\r\n", "EndTemplate\n"),
         line_of(good, "EndTemplate"), "a line feed without a carriage return"},
    };
    for (const Case& c : cases) {
        dump_model model;
        const auto failure = read_dump(c.text, model);
        // Asserted because the lines below dereference the failure.
        ASSERT_TRUE(failure) << c.message;
        EXPECT_EQ(failure->line, c.line == 0 ? 1 : c.line) << c.message;
        EXPECT_NE(failure->message.find(c.message), std::string::npos)
            << c.message << " / " << failure->message;
    }
}

// Every cut of the example dump short of its whole length, on either line end, opens like a
// dump, so that it is never taken for a definition file, and is not read: the failure names
// the line where the text stops. The whole dump is read.
TEST(DumpReader, ReadsNoCutOfTheExampleDump) {
    for (const std::string& whole : {example_dump(), with_crlf(example_dump())}) {
        // Starts at 1 because empty text does not open like a dump. The last cut lacks only the
        // final line feed, so a complete total line without its line end must be refused too.
        for (std::size_t length = 1; length < whole.size(); ++length) {
            // A view onto `whole`, so the thousands of cuts copy no text.
            const std::string_view cut(whole.data(), length);
            ASSERT_TRUE(opens_like_a_dump(cut)) << length;
            dump_model model;
            const auto failure = read_dump(cut, model);
            ASSERT_TRUE(failure) << length;
            const std::size_t ended_lines = static_cast<std::size_t>(
                std::count(cut.begin(), cut.end(), '\n') - (cut.ends_with('\n') ? 1 : 0));
            ASSERT_EQ(failure->line, 1 + ended_lines) << length << ": " << failure->message;
            // Found at 0 means that the message begins with these words, not just that it contains
            // them.
            ASSERT_EQ(failure->message.find("the dump is cut short: it ends "), 0u)
                << length << ": " << failure->message;
        }
        dump_model model;
        EXPECT_TRUE(opens_like_a_dump(whole));
        EXPECT_FALSE(read_dump(whole, model));
    }
}

// What opens like a dump: an empty line, then a head or the total line, then the root's line
// or the end line, as far as the text goes. Definition files in their usual form do not.
TEST(DumpReader, TellsTheOpeningOfADump) {
    struct Case {
        const char* text;
        bool dump;
    };
    // A lone "\r" counts because it can be the first half of a CRLF. The refusals sit close to the
    // accepted forms: no empty line first, two of them, a root indented by two blanks or by none,
    // and no blank after the keyword.
    const Case cases[] = {
        {"\n", true},
        {"\r", true},
        {"\r\nAcc", true},
        {"\nInstance V2\n Object Engine\n", true},
        {"\nTemplate Empty\nEndTemplate\n", true},
        {"\nTotal repository memory = 0\n", true},
        {"\nTotal repository mem", true},
        {"", false},
        {"Template Pump\n Object Pump\n", false},
        {"% a comment\n\nTemplate Pump\n", false},
        {"\nTemplate Pump\n  Object Pump\n", false},
        {"\nTemplate Pump\nObject Pump\n", false},
        {"\nTemplatePump\n", false},
        {"\n\nTemplate Pump\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(opens_like_a_dump(c.text), c.dump) << c.text;
}

TEST(JsonForm, RoundTripsTheExampleAndNamesWhatItCannotRead) {
    dump_model model;
    ASSERT_FALSE(read_dump(example_dump(), model));
    const std::string json = write_json(model, "engine_example.dump");
    dump_model back;
    ASSERT_FALSE(read_json(json, back));
    EXPECT_EQ(write_dump(back), example_dump());

    struct Case {
        std::string text;
        const char* message;
    };
    // Each case damages JSON that was just shown to read back, so the damage alone accounts for
    // the failure. 2147483648 is one more than the largest 32-bit integer. The encoding case takes
    // the key from its place and puts it after the total, which follows the definitions. The last
    // case cuts the text in half, and since the cut may fall anywhere, only the word "expected" is
    // asked for.
    const Case cases[] = {
        {"[]", "expected '{'"},
        {"{}", "without \"definitions\" or \"total\""},
        {replaced(json, "\"reposit dump\"", "\"other\""), "not the JSON form of a reposit dump"},
        {replaced(json, "\"version\":1", "\"version\":2"), "a version this reposit does not know"},
        {json + "x", "expected end of input"},
        {replaced(replaced(json, "\"text_encoding\":\"UTF-8\",", ""), "\"total\":3715",
                  "\"total\":3715,\"text_encoding\":\"UTF-8\""),
         "text_encoding must come before the definitions"},
        {replaced(json, "\"value\":2}", "\"value\":2.5}"), "expected a whole number"},
        {replaced(json, "\"value\":2}", "\"value\":2147483648}"), "within 32 bits"},
        {replaced(json, "{\"name\":\"cylinders\",\"type\":\"Integer\"}",
                  "{\"name\":\"cylinders\",\"type\":\"Integer\",\"value\":1}"),
         "carries no value"},
        {replaced(json, "\"type\":\"Real\",\"value\":8.6200e-02",
                  "\"value\":8.6200e-02,\"type\":\"Real\""),
         "type must come before value"},
        {replaced(json, "\"value\":8.6200e-02", "\"value\":\"8.62\""), "expected a number, or"},
        {replaced(json, "\"value\":null,\"state\":\"NULL\"",
                  "\"value\":null,\"state\":\"Missing\""),
         "does not go with this value"},
        {replaced(json, "\"V2\"", "\"V2\\ud800\""), "surrogate U+D800..U+DBFF must be followed"},
        {replaced(replaced(json, "\"text_encoding\":\"UTF-8\"", "\"text_encoding\":\"Latin-1\""),
                  "\"V2\"", "\"V\\u0100\""),
         "above U+00FF in a Latin-1 document"},
        {replaced(json, "\"kind\":\"Template\"", "\"kind\":\"Tmpl\""), "kind is"},
        {replaced(json, "\"memory\":899", "\"memory\":[899]"),
         "\"memory\" is a string or a number"},
        {replaced(json, "\"name\":\"Valve\"", "\"title\":\"Valve\""), "an object without a name"},
        {json.substr(0, json.size() / 2), "expected"},
    };
    for (const Case& c : cases) {
        dump_model wrong;
        const auto failure = read_json(c.text, wrong);
        ASSERT_TRUE(failure) << c.message;
        EXPECT_NE(failure->message.find(c.message), std::string::npos)
            << c.message << " / " << failure->message;
    }
}

TEST(JsonForm, KeysInAnyOrderAndUnknownKeysAreRead) {
    // The keys are deliberately out of order: children come before the attributes and name of
    // their parent, and the definition's name and memory after its root. In each attribute `type`
    // still precedes `value`, the one order inside an attribute that the reader insists on. The
    // nested "extra" has to be skipped whole, with the array and object inside it.
    const std::string json =
        "{\"definitions\":[{\"extra\":{\"a\":[1,{\"b\":null}]},\"kind\":\"Instance\",\"root\":"
        "{\"children\":[{\"attributes\":[],\"name\":\"C\"}],\"attributes\":[{\"type\":"
        "\"Realarray\","
        "\"value\":[1.5,null,\"-inf\"],\"name\":\"r\"},{\"type\":\"String\",\"value\":\"\","
        "\"name\":\"s\"}],"
        "\"name\":\"R\"},\"name\":\"I\",\"memory\":-3}],\"total\":-3}";
    dump_model model;
    const auto failure = read_json(json, model);
    ASSERT_FALSE(failure) << failure->message;
    ASSERT_EQ(model.objects.size(), 2u);
    // The root keeps index 0 although its child is complete before the root's own name and
    // attributes are read.
    EXPECT_EQ(model.objects[1].parent, 0u);
    const dump_attribute& reals = model.attributes_of(model.objects[0])[0];
    ASSERT_EQ(reals.count, 3u);
    // In a Realarray a JSON null is a missing element, while an infinity travels as a string such
    // as "-inf".
    EXPECT_TRUE(model.reals_of(reals)[1].missing);
    EXPECT_TRUE(std::isinf(model.reals_of(reals)[2].value));
    EXPECT_EQ(model.attributes_of(model.objects[0])[1].state, value_state::null); // "" is NULL
    EXPECT_EQ(model.definitions[0].memory, -3);
}

// Every byte of every name and String comes back; the JSON holds no raw markup character,
// control byte or (Latin-1) byte above 127.
TEST(JsonForm, KeepsEveryByteOfHostileNamesAndValues) {
    const std::string dump = rp_test::read_file(rp_test::data_path("tool/fixtures/hostile.dump"));
    dump_model model;
    ASSERT_FALSE(read_dump(dump, model));
    const std::string json = write_json(model, "hostile.dump");
    EXPECT_NE(json.find("\"text_encoding\":\"Latin-1\""), std::string::npos);
    EXPECT_EQ(json.find("\"<img src=x onerror=alert(1)>\""), std::string::npos) << "unescaped";
    EXPECT_NE(json.find("\"\\u003cimg src=x onerror=alert(1)\\u003e\""), std::string::npos);
    EXPECT_NE(json.find("back\\\\slash"), std::string::npos);
    EXPECT_NE(json.find("ctl\\u0001\\u001b[31m\\rname"), std::string::npos);
    EXPECT_NE(json.find("high\\u00ff\\u00fe\\u00e9"), std::string::npos);
    for (const char c : json) {
        // Where char is signed, a byte above 127 would be negative; the cast gives it its value
        // from 128 to 255, to be tested and printed.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte != '<' && byte != '>' && byte != '&' && byte < 0x7f &&
                    (byte >= 0x20 || byte == '\n'))
            << "byte " << int(byte);
    }
    dump_model back;
    ASSERT_FALSE(read_json(json, back));
    EXPECT_EQ(write_dump(back), dump);
}

TEST(JsonForm, KeepsUtf8AsTextButEscapesTheSeparatorsOfJavaScript) {
    dump_model model;
    model.definitions.push_back(
        {definition_kind::template_definition,
         model.keep("Motor\xc3\xa9\xe2\x80\xa8\xe2\x80\xa9\xf0\x9f\x94\xa7"), 0, 0, 0});
    model.objects.push_back({model.keep("R\xe2\x80\xa8"), 0, 0, 0});
    model.definitions[0].object_count = 1;
    link_objects(model);
    const std::string json = write_json(model, "utf8.dump");
    EXPECT_NE(json.find("\"text_encoding\":\"UTF-8\""), std::string::npos);
    EXPECT_NE(json.find("\"Motor\xc3\xa9\\u2028\\u2029\xf0\x9f\x94\xa7\""), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"R\\u2028\""), std::string::npos);
    dump_model back;
    ASSERT_FALSE(read_json(json, back));
    // There is no dump file to compare with, so both models are written and the two texts
    // compared. The hand-built memory figures need not be true, since read_dump is not used here.
    EXPECT_EQ(write_dump(back), write_dump(model));
}

} // namespace

namespace {

using namespace reposit_tool;

// The objects' figures, by the rules of docs/dump.md, add up to each definition's memory line
// (less its header), for the library's own dumps with names and values of every kind.
TEST(ObjectMemory, SubtreesAddUpToEachDefinitionsFigure) {
    for (const char* file : {"examples/engine_example.dump", "tool/fixtures/hostile.dump"}) {
        dump_model model;
        ASSERT_FALSE(read_dump(rp_test::read_file(rp_test::data_path(file)), model)) << file;
        const object_memory memory(model);
        for (const dump_definition& d : model.definitions) {
            // The header is the name's length plus 37 for a template or 45 for the other kinds: a
            // template named "Engine" has 6 + 37 = 43. The size is made signed first, to match the
            // signed figures it is added to and compared with.
            const std::int64_t header = std::int64_t(d.name.size()) +
                                        (d.kind == definition_kind::template_definition ? 37 : 45);
            // A definition without objects has no root, so first_object must not be used as an
            // index then.
            const std::int64_t root =
                d.object_count == 0 ? 0
                                    : memory.subtree(model.objects[d.first_object], d.first_object);
            EXPECT_EQ(header + root, d.memory) << file << ": " << d.name;
            // Adds up the objects one by one over the definition's unbroken range of indexes.
            // Equality with the root's subtree shows that the subtree counts each object once and
            // takes in none of a neighbouring definition.
            std::int64_t own = 0;
            for (std::uint32_t i = d.first_object; i < d.first_object + d.object_count; ++i)
                own += memory.own(i);
            EXPECT_EQ(own, root) << file << ": " << d.name;
        }
    }
}

// A chain deeper than any recursion could go, whose root holds the largest doubles (printed
// beyond the double range, as 1.7977e+308) and a String of those digits, which is text.
TEST(JsonForm, ReadsAnyDepthAndTheLargestDoublesBack) {
    constexpr std::uint32_t depth = 200000;
    dump_model model;
    model.bytes = "1.7977e+308";
    // The largest double is about 1.79769e+308, and to five digits that rounds up to 1.7977e+308,
    // more than a double can hold. An ordinary conversion would give infinity, and the JSON
    // written from `back` would then differ.
    model.reals = {{DBL_MAX, false}, {-DBL_MAX, false}};
    model.attributes.push_back(
        {model.keep("r"), value_type::realarray, value_state::present, 2, 0, 2});
    model.attributes.push_back(
        {model.keep("s"), value_type::string, value_state::present, 11, 0, 11});
    // Each object is one level deeper than the one before, which makes a single chain, and only
    // the root is given the two attributes.
    for (std::uint32_t d = 0; d < depth; ++d)
        model.objects.push_back({model.keep("O"), d, 0, d == 0 ? 2u : 0u});
    model.definitions.push_back({definition_kind::instance, model.keep("I"), 1, 0, depth});
    link_objects(model);
    const std::string json = write_json(model, "deep.dump");
    ASSERT_NE(json.find("[1.7977e+308,-1.7977e+308]"), std::string::npos);
    dump_model back;
    const auto failure = read_json(json, back);
    ASSERT_FALSE(failure) << failure->line << ": " << failure->message;
    ASSERT_EQ(back.objects.size(), depth);
    EXPECT_EQ(back.objects.back().depth, depth - 1);
    EXPECT_EQ(back.text_of(back.attributes[1]), "1.7977e+308");
    EXPECT_EQ(write_json(back, "deep.dump"), json);
}

// A chain of 20 objects, the deeper ones past every value padding, each with one attribute of
// every type, named 40 bytes of its own and then `ending` (the fourth object's are empty);
// after the instance's template when `with_template`. Elements include a blank, a line feed
// and a carriage return.
std::string deep_name(std::uint32_t depth, char ending) {
    // Depths 0 to 19 give the letters a to t, so no two depths share a name. Depth 13 gives
    // another n, hence 40 of them before the ending.
    return std::string(39, 'n') + static_cast<char>('a' + depth) + ending;
}

dump_model deep_chain(char ending, bool with_template, line_end ends) {
    dump_model model;
    model.ends = ends;
    // The length is given because the text ends in a zero byte; without it the string would stop
    // there and have four bytes, not five.
    model.bytes = std::string("x \n\r\0", 5);
    // The last element is the smallest 32-bit integer, written as a subtraction because 2147483648
    // by itself does not fit an int.
    model.integers = {1234567890, missing_int, -2147483647 - 1};
    model.reals = {{8.62e-2, false}, {0, true}, {1.0e35, false}};
    // Appends one definition with its 20 objects and their attributes. The start indexes are taken
    // from the sizes before anything is pushed, so the template and the instance can share the
    // same vectors.
    const auto add_tree = [&](definition_kind kind) {
        const auto first = static_cast<std::uint32_t>(model.objects.size());
        for (std::uint32_t depth = 0; depth < 20; ++depth) {
            const auto attributes = static_cast<std::uint32_t>(model.attributes.size());
            model.objects.push_back({model.keep("O"), depth, attributes, 6});
            const std::string_view kept = model.keep(depth == 3 ? "" : deep_name(depth, ending));
            // Only the instance has text and array elements and a Missing enumeration; the
            // template's strings and arrays are empty.
            const bool values = kind == definition_kind::instance;
            const value_state set = value_state::present;
            const std::uint32_t count = values ? 3 : 0;
            // Ten digits, which is the width at which a name ending in '-' becomes ambiguous.
            model.attributes.push_back({kept, value_type::integer, set, 1234567890, 0, 0});
            model.attributes.push_back(
                {kept, value_type::enumeration, values ? value_state::missing : set, 0, 0, 0});
            model.attributes.push_back({kept, value_type::real, set, 8.62e-2, 0, 0});
            model.attributes.push_back({kept, value_type::string, set, 0, 0, values ? 5u : 0u});
            model.attributes.push_back({kept, value_type::intarray, set, 0, 0, count});
            model.attributes.push_back({kept, value_type::realarray, set, 0, 0, count});
        }
        model.definitions.push_back({kind, model.keep("D"), -1, first, 20});
    };
    // The template goes first so that its names are already known when the instance that needs
    // them is read.
    if (with_template)
        add_tree(definition_kind::template_definition);
    add_tree(definition_kind::instance);
    // Each definition has a memory of -1, and the reader refuses a total that is not their sum.
    model.total = with_template ? -2 : -1;
    link_objects(model);
    return model;
}

// Deep in a tree a name of 40 bytes or more runs into its value. The template's names tell
// them apart; without the template, only a split that no other reading matches is taken: a
// name ending in '-' before a positive value of ten columns or more has two readings.
TEST(DumpReader, TellsLongNamesFromTheValuesTheyRunInto) {
    struct Case {
        char ending;
        bool with_template;
        bool readable;
    };
    const Case cases[] = {
        {'x', false, true}, {'x', true, true}, {'-', true, true}, {'-', false, false}};
    for (const Case& c : cases)
        for (const line_end ends : {line_end::lf, line_end::crlf}) {
            const std::string text = write_dump(deep_chain(c.ending, c.with_template, ends));
            dump_model back;
            const auto failure = read_dump(text, back);
            if (!c.readable) {
                ASSERT_TRUE(failure);
                // An attribute is indented by its depth plus 2, and "Integer " takes 8 columns. At
                // depth 13 that is 15 + 8 = 23, and a name of 41 bytes ends in column 64, pushing
                // 1234567890 to column 65. Read without its '-', the name ends in column 63 and
                // -1234567890 starts in column 64, just where a value belongs, so both readings
                // hold. At depth 12 the '-' is in column 63, too early to open a value.
                EXPECT_NE(failure->message.find("can be read more than one way"),
                          std::string::npos);
                // The first object where the Integer, its first attribute, runs into its value.
                EXPECT_EQ(failure->line, line_of(text, deep_name(13, '-') + "1234567890"));
                continue;
            }
            ASSERT_FALSE(failure) << c.ending << ": " << failure->line << ": " << failure->message;
            EXPECT_EQ(write_dump(back), text);
            // The last object's attributes end with its String, Intarray and Realarray, so the
            // third from the end is the String. Its blank, line feed, carriage return and zero
            // byte must survive under either line end.
            EXPECT_EQ(back.text_of(back.attributes[back.attributes.size() - 3]),
                      std::string("x \n\r\0", 5));
        }
}

} // namespace
