// SPDX-License-Identifier: Apache-2.0
// Hostile definition files: every read returns, reports what it must and leaves a sound
// repository that gives back every block when it closes.
#include "hostile.h"

#include "core/lookup.h"
#include "core/records.h"
#include "core/state.h"
#include "reposit_int/reposit_int.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rp_hardening {
namespace {

using codes = std::vector<int>;

std::string attribute_names(const rp_object* object) {
    std::string names;
    for (const rp_attribute* a = object->attributes; a; a = a->next)
        names += std::string(a->name) + ";";
    return names;
}

TEST(HostileFiles, CarriageReturnWithoutLineFeedIsPartOfTheLine) {
    start_with_messages();
    EXPECT_EQ(read_fixture("carriage_returns.def"), 2);
    EXPECT_EQ(new_message_codes(), (codes{15, 11, 11}))
        << "the template left open by the first line; two lines of carriage returns";
    const rp_template* cr = rp::find_template("Cr\rObject");
    ASSERT_NE(cr, nullptr) << "the name token runs over the carriage return";
    EXPECT_EQ(cr->root, nullptr);
    const rp_template* crlf = rp::find_template("Crlf");
    ASSERT_NE(crlf, nullptr);
    ASSERT_NE(crlf->root, nullptr);
    EXPECT_STREQ(crlf->root->name, "CrlfRoot");
    EXPECT_EQ(attribute_names(crlf->root), "a\rb;") << "only the return before the feed goes";
    expect_sound_and_close();
}

TEST(HostileFiles, ZeroByteEndsItsToken) {
    start_with_messages();
    EXPECT_EQ(read_fixture("nul_bytes.def"), 2);
    EXPECT_EQ(new_message_codes(), (codes{11})) << "only Temp, cut from Temp\\0late";
    EXPECT_EQ(rp::find_template("Hidden"), nullptr) << "a line that starts with 0 is blank";
    const rp_template* t = rp::find_template("Nul");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->root, nullptr);
    EXPECT_STREQ(t->root->name, "Root");
    EXPECT_EQ(attribute_names(t->root), "a;");
    expect_sound_and_close();
}

TEST(HostileFiles, NamesOf48CharactersDifferingInCaseAreOneName) {
    start_with_messages();
    EXPECT_EQ(read_fixture("letter_case.def"), 2);
    EXPECT_EQ(new_message_codes(), (codes{23, 22, 19, 19}))
        << "attribute and object again in other case; the template twice, once cut to 48";
    ASSERT_NE(rp::state.templates, nullptr);
    const rp_template* t = rp::state.templates;
    const rp_instance* i = rp::state.instances;
    ASSERT_NE(i, nullptr);
    ASSERT_EQ(i->templ, t);
    EXPECT_EQ(i->root->name, t->root->name) << "bound: the template's spelling";
    EXPECT_EQ(i->root->attributes->name, t->root->attributes->name);
    EXPECT_EQ(i->root->first_child->name, t->root->first_child->name);
    EXPECT_NE(rp::find_template("@[\\]^_"), nullptr);
    EXPECT_NE(rp::find_template("`{|}~\x7f"), nullptr) << "not letters: no case to ignore";
    EXPECT_NE(rp::find_template_by_root("\xe4root"), rp::find_template_by_root("\xc4root"));
    expect_sound_and_close();
}

TEST(HostileFiles, FilesEndingInsideLinesDefinitionsAndRejectedObjects) {
    start_with_messages();
    EXPECT_EQ(read_fixture("ends_inside_line.def"), 0);
    const rp_template* open = rp::find_template("Open");
    ASSERT_NE(open, nullptr);
    const rp_object* inner = rp::find_object_from(open->root, "Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(attribute_names(inner), "cut;") << "the last line needs no line end";
    EXPECT_EQ(inner->attributes->type, static_cast<int>(rp::attr_type::real));

    EXPECT_EQ(read_fixture("ends_inside_skipped.def"), 2);
    EXPECT_EQ(new_message_codes(), (codes{19, 15, 24}));
    ASSERT_NE(rp::find_instance("Lost"), nullptr);
    EXPECT_EQ(rp::find_instance("Lost")->root, nullptr);
    EXPECT_EQ(rp::find_object_from(open->root, "Again"), nullptr);

    EXPECT_EQ(read_fixture("empty.def"), 0);
    EXPECT_EQ(new_message_codes(), codes{}) << "an empty file is read and holds nothing";
    int status = -1;
    rp_read("RP_HARDENING_FILES", "EMPTY.DEF", &status);
    EXPECT_EQ(status, 0) << "handled before, whatever the case of the path";
    expect_sound_and_close();
}

// The letter-case variants of `word`: bit j of `variant` puts letter j in upper case.
std::string in_case(std::string_view word, unsigned variant) {
    std::string spelt(word);
    for (std::size_t j = 0; j < spelt.size(); ++j) {
        const char lower = static_cast<char>(spelt[j] | 0x20);
        spelt[j] = (variant >> j & 1U) ? static_cast<char>(lower & ~0x20) : lower;
    }
    return spelt;
}

TEST(HostileFiles, EveryKeywordInEveryLetterCase) {
    // Definition v spells every keyword in variant v, modulo that keyword's variants, so
    // that the 2^11 definitions together use each spelling of each keyword.
    constexpr unsigned definitions = 1U << 11;
    static constexpr std::string_view types[] = {"Integer", "Enum",     "Real",
                                                 "String",  "Intarray", "Realarray"};
    const auto line = [](std::string_view keyword, unsigned v, const std::string& name) {
        return in_case(keyword, v % (1U << keyword.size())) + " " + name + "\n";
    };
    std::string text;
    for (unsigned v = 0; v < definitions; ++v) {
        const std::string n = std::to_string(v);
        for (std::string_view kind : {"Template", "Access", "Instance"}) {
            text += line(kind, v, std::string(kind.substr(0, 1)) + n);
            text += line("Object", v, "R" + n);
            for (std::string_view type : types)
                text += line(type, v, std::string(type));
            text +=
                line("Object", v, "C" + n) + line("EndObject", v, "") + line("EndObject", v, "");
            text += line("End" + std::string(kind), v, "");
        }
    }
    EXPECT_EQ(read_scratch("cases.def", text), 0);
    unsigned templates = 0;
    for (const rp_template* t = rp::state.templates; t; t = t->next, ++templates) {
        ASSERT_NE(t->root, nullptr) << t->name;
        int type = 1;
        for (const rp_attribute* a = t->root->attributes; a; a = a->next)
            EXPECT_EQ(a->type, type++) << t->name << " " << a->name;
        EXPECT_EQ(type, 7) << t->name;
        ASSERT_NE(t->root->first_child, nullptr) << t->name;
    }
    EXPECT_EQ(templates, definitions);
    for (const rp_access* a = rp::state.accesses; a; a = a->next)
        EXPECT_NE(a->templ, nullptr) << a->name;
    for (const rp_instance* i = rp::state.instances; i; i = i->next)
        EXPECT_NE(i->templ, nullptr) << i->name;
    expect_sound_and_close();
}

// Without a message file, so that a hundred thousand reported pieces cost nothing to write.
// Control-Z is left out: a text stream on Windows ends there.
TEST(HostileFiles, TenMegabyteLineOfEveryByte) {
    std::string line = "  Object BigRoot ";
    while (line.size() < (10U << 20))
        for (int c = 1; c < 256; ++c)
            if (c != '\n' && c != 0x1a)
                line += static_cast<char>(c);
    const std::string text =
        "Template Big\n" + line + "\n    Integer after\n  EndObject\n" + "EndTemplate\n";
    EXPECT_EQ(read_scratch("line.def", text), 2);
    const rp_template* big = rp::find_template("Big");
    ASSERT_NE(big, nullptr);
    ASSERT_NE(big->root, nullptr);
    EXPECT_STREQ(big->root->name, "BigRoot");
    EXPECT_EQ(attribute_names(big->root), "after;") << "the reader is back in step after it";
    expect_sound_and_close();
}

// An instance object of the wrong place is rejected, and the 99,999 objects nested in it are
// passed over; the EndObject lines bring the reader back to the root. Then a hundred thousand
// EndObject lines with no object open drive the count far below 0.
TEST(HostileFiles, HundredThousandNestedObjectLines) {
    constexpr int depth = 100000;
    std::string text = "Template Nest\n  Object R\n    Integer n\n    Object A\n    EndObject\n"
                       "  EndObject\nEndTemplate\nInstance Deep\n  Object R\n";
    text += rp_test::nested_object_lines(depth, [](int) { return "A"; });
    text += "Integer n\nEndObject\nEndInstance\nTemplate Under\n  Object U\n  EndObject\n";
    for (int i = 0; i < depth; ++i)
        text += "EndObject\n";
    text += "EndTemplate\n";
    start_with_messages();
    EXPECT_EQ(read_scratch("nested.def", text), 2);
    const codes written = new_message_codes();
    ASSERT_EQ(written.size(), 2U + depth);
    EXPECT_EQ(written.front(), 26) << "the second A is not a child of an A";
    EXPECT_EQ(written[depth], 16) << "the last EndObject with none open";
    EXPECT_EQ(written.back(), 12) << "more objects closed than opened";
    const rp_instance* deep = rp::find_instance("Deep");
    ASSERT_NE(deep, nullptr);
    ASSERT_NE(deep->root, nullptr);
    ASSERT_NE(deep->root->first_child, nullptr);
    EXPECT_EQ(deep->root->first_child->first_child, nullptr);
    EXPECT_EQ(attribute_names(deep->root), "n;") << "the root is the open object again";
    expect_sound_and_close();
}

// Placing each new instance child walks its earlier siblings, so a parent of n children
// costs n^2 / 2 steps to read: ten thousand keep the test quick. A hundred thousand sibling
// lines of a kind the template lacks are each refused on their own.
TEST(HostileFiles, ManySiblings) {
    constexpr int placed = 10000;
    constexpr int refused = 100000;
    std::string text = "Template Wide\n  Object W\n    Object K\n      Integer v\n    EndObject\n"
                       "  EndObject\nEndTemplate\nInstance Many\n  Object W\n";
    for (int i = 0; i < placed; ++i)
        text += "    Object K\n      Integer v\n    EndObject\n";
    for (int i = 0; i < refused; ++i)
        text += "    Object Unknown\n      Integer v\n    EndObject\n";
    text += "  EndObject\nEndInstance\n";
    EXPECT_EQ(read_scratch("wide.def", text), 2);
    const rp_instance* many = rp::find_instance("Many");
    ASSERT_NE(many, nullptr);
    int children = 0;
    for (const rp_object* c = many->root->first_child; c; c = c->next_sibling, ++children)
        ASSERT_EQ(attribute_names(c), "v;");
    EXPECT_EQ(children, placed);
    expect_sound_and_close();
}

} // namespace
} // namespace rp_hardening
