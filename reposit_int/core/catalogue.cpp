// SPDX-License-Identifier: Apache-2.0
// The message catalogue: every heading, tag and detail text the library writes.
#include "core/catalogue.h"

#include <algorithm>

namespace rp::catalogue {

namespace {

using enum text;

// Holds the library's messages as constant data and finds them by code or by position. A group
// gives the heading and tag that the messages of one function share; an entry joins a code to its
// group and to the pieces of its detail text, each a printf format with the names of the texts
// that fill it. Compile-time checks keep the entries in the order the binary search in find needs
// and hold the layout even. Nothing here prints: find, size and at only hand out entries. A
// doubled percent sign prints as one, so this heading starts with three.
constexpr group reading_error{"rp_read", " %%%%%% Error while reading data definition. ",
                              "                 (%s.%d)\n", true};
// Prints two percent signs where the errors print three. The extra leading space and the shorter
// padding in the tag make up for the different length of the heading.
constexpr group reading_warning{"rp_read", "  %%%% Warning while reading data definition. ",
                                "               (%s.%d)\n", true};
// Takes heading and tag from reading_error, so the two look alike in print and a change there
// carries over; only the last flag differs.
constexpr group cannot_read{"rp_read", reading_error.heading, reading_error.tag, false};
// The spaces that open a tag fill the line up to column 60. Here the heading prints 37 characters
// and the tag has 22 spaces, so the parenthesis is the 60th. Whoever rewords a heading has to
// adjust the spaces by the same amount, or the build stops.
constexpr group dumping{"rp_dump", " %%%%%% Error while dumping repository. ",
                        "                      (%s.%d)\n", false};
constexpr group creating{"rp_new", " %%%%%% Error while creating new instance. ",
                         "                   (%s.%d)\n", false};
constexpr group deleting{"rp_delete", " %%%%%% Error while deleting instance. ",
                         "                       (%s.%d)\n", false};
constexpr group allocating{"rp_allocate", " %%%%%% Error while allocating object. ",
                           "                       (%s.%d)\n", false};
constexpr group querying{"rp_query", " %%%%%% Error while querying instance. ",
                         "                       (%s.%d)\n", false};
constexpr group storing{"rp_putdata", " %%%%%% Error while storing data. ",
                        "                            (%s.%d)\n", false};
constexpr group retrieving{"rp_getdata", " %%%%%% Error while retrieving data. ",
                           "                         (%s.%d)\n", false};
constexpr group saving{"rp_save", " %%%%%% Error while saving instances. ",
                       "                        (%s.%d)\n", false};
constexpr group restoring{"rp_restore", " %%%%%% Error while restoring instances. ",
                          "                     (%s.%d)\n", true};
// Stands to restoring as cannot_read does to reading_error: same heading and tag, other flag. It
// serves the saved file that cannot be read, while the other restore messages use restoring.
constexpr group cannot_restore{"rp_restore", restoring.heading, restoring.tag, false};
constexpr group sizing{"rp_getsize", " %%%%%% Error while getting size information. ",
                       "                (%s.%d)\n", false};

// Texts that several entries share. Those that end in two newlines close a message with an empty
// line and belong in its last piece; the others need a piece after them.
constexpr std::string_view ignored_line = "     This line will be ignored.\n\n";
constexpr std::string_view corrupted = "     Object hierarchy may be corrupted.\n\n";
// Has a placeholder, unlike its neighbours, so a piece that uses it must also name the text to
// fill in.
constexpr std::string_view kind_ignored = "     %s definition will be ignored.\n\n";
constexpr std::string_view object_ignored = "     This object definition will be ignored.\n\n";
constexpr std::string_view no_allocation = "     No object will be allocated.\n\n";
constexpr std::string_view query_failed = "     Instance query failed.\n\n";
constexpr std::string_view not_written = "     No data will be written to the repository.\n\n";
constexpr std::string_view not_read = "     No data will be read from the repository.\n\n";
constexpr std::string_view no_size = "     No size information will be returned.\n\n";
constexpr std::string_view no_instance_created = "     No instance will be created.\n\n";
constexpr std::string_view nothing_saved = "     Nothing was saved.\n\n";
constexpr std::string_view nothing_restored = "     No instance will be restored.\n\n";
// Ends in a single newline because the reason follows on the next line, from the entry's second
// piece.
constexpr std::string_view does_not_fit = "     Instance \"%s\" does not fit its template:\n";

constexpr std::string_view instance_missing = "     Instance \"%s\" does not exist.\n";
constexpr std::string_view instance_exists = "     Instance \"%s\" already exists.\n";
constexpr std::string_view access_missing = "     Access \"%s\" does not exist.\n";
// Both names go on this line and different_roots_end finishes the sentence on the next, so the two
// are used together and in this order.
constexpr std::string_view different_roots = "     Instance \"%s\" and access \"%s\"\n";
constexpr std::string_view different_roots_end = "     have different root objects.\n";
constexpr std::string_view bad_parent = "     Bad parent address given for object \"%s\".\n";
// Stops before the word for the template, which the allocate entry writes with a capital and the
// query entry without.
constexpr std::string_view no_such_object = "     No such object \"%s\" in ";
// Ends in a space, not a newline, as no_parent continues the line: with "net" and "grid" the two
// print: Object "net" in template "grid" has no parent.
constexpr std::string_view root_kind = "     Object \"%s\" in template \"%s\" ";
constexpr std::string_view no_parent = "has no parent.\n";
// The subject is the object that lacks the child, and the child's name comes from the context
// through called. With "net" and "node" the line reads: Object "net" has no child called "node".
constexpr std::string_view no_child = "     Object \"%s\" has no child ";
constexpr std::string_view called = "called \"%s\".\n";

// The entries stand in increasing order of code, so a new message goes where its code belongs, not
// simply at the end. The texts named in a piece fill its placeholders from left to right, and
// their number must match; the checks below do not cover that. For allocate_no_such_object with
// subject "node" and context "grid", the pieces join to: No such object "node" in Template "grid".
// The line that no object will be allocated and an empty line follow.
constexpr std::array entries{
    entry{message::cannot_open_definition,
          &cannot_read,
          {piece{"     Cannot open data definition file \"%s\".\n", file_name},
           piece{"     Please specify another file name.\n\n"}}},
    entry{message::unknown_class_token,
          &reading_error,
          {piece{"     Unknown class token \"%s\".\n", subject}, piece{ignored_line}}},
    entry{message::missing_object,
          &reading_error,
          {piece{"     Missing \"Object\" token in %s \"%s\".\n", subject, context},
           piece{corrupted}}},
    entry{
        message::missing_end_object,
        &reading_error,
        {piece{"     Missing \"EndObject\" in %s \"%s\".\n", subject, context}, piece{corrupted}}},
    entry{message::attribute_outside_object,
          &reading_error,
          {piece{"     %s \"%s\" is not part of an object.\n", subject, context},
           piece{kind_ignored, subject}}},
    entry{message::missing_end_definition,
          &reading_warning,
          {piece{"     Missing \"End%s\".\n\n", subject}}},
    entry{message::misplaced_end, &reading_warning, {piece{"     Misplaced \"%s\".\n\n", subject}}},
    entry{message::no_name,
          &reading_error,
          {piece{"     Defined %s has no name.\n", subject}, piece{kind_ignored, subject}}},
    entry{message::object_outside_definition,
          &reading_error,
          {piece{"     %s \"%s\" is not part ", subject, context},
           piece{"of a template, access, or instance.\n"}, piece{kind_ignored, subject}}},
    entry{message::already_defined,
          &reading_error,
          {piece{"     %s \"%s\" has already been defined.\n", subject, context},
           piece{"     Second definition will be ignored.\n\n"}}},
    entry{message::same_root_as_template,
          &reading_error,
          {piece{"     %s \"%s\" has the same root \n", subject, context},
           piece{"     object as a previously defined template.\n"},
           piece{"     All objects for this template will be ignored.\n\n"}}},
    entry{message::second_root_object,
          &reading_error,
          {piece{"     Second root object defined "}, piece{"for %s \"%s\".\n", subject, context},
           piece{object_ignored}}},
    entry{message::object_already_defined,
          &reading_error,
          {piece{"     Object has already been defined in "},
           piece{"%s \"%s\".\n", subject, context},
           piece{"     Second object definition will be ignored.\n\n"}}},
    entry{message::attribute_already_exists,
          &reading_error,
          {piece{"     Attribute \"%s\" already exists in ", subject},
           piece{"object \"%s\".\n", context},
           piece{"     Second attribute definition will be ignored.\n\n"}}},
    entry{message::no_template_with_root,
          &reading_error,
          {piece{"     No template with root object \"%s\".\n", context},
           piece{"     All objects for this %s will be ignored.\n\n", subject}}},
    entry{message::no_such_template_object,
          &reading_error,
          {piece{"     No such object called \"%s\" ", subject},
           piece{"in template \"%s\".\n", context}, piece{object_ignored}}},
    entry{message::hierarchy_mismatch,
          &reading_error,
          {piece{"     Defined object hierarchy does not match "},
           piece{"template \"%s\".\n", context}, piece{object_ignored}}},
    entry{message::no_such_template_attribute,
          &reading_error,
          {piece{"     No attribute called \"%s\" ", subject},
           piece{"in template \"%s\".\n", context},
           piece{"     This attribute definition will be ignored.\n\n"}}},
    entry{message::cannot_open_dump,
          &dumping,
          {piece{"     Cannot open dump file \"%s\".\n", subject},
           piece{"     Please specify another file name.\n\n"}}},
    entry{message::new_no_such_template,
          &creating,
          {piece{"     No such template \"%s\".\n", context}, piece{no_instance_created}}},
    entry{message::new_instance_exists,
          &creating,
          {piece{instance_exists, subject}, piece{no_instance_created}}},
    entry{message::delete_no_such_instance,
          &deleting,
          {piece{instance_missing, subject}, piece{"     No instance will be deleted.\n\n"}}},
    entry{message::allocate_no_such_instance,
          &allocating,
          {piece{instance_missing, subject}, piece{no_allocation}}},
    entry{message::allocate_bad_parent,
          &allocating,
          {piece{bad_parent, subject}, piece{no_allocation}}},
    entry{message::allocate_no_such_object,
          &allocating,
          {piece{no_such_object, subject}, piece{"Template \"%s\".\n", context},
           piece{no_allocation}}},
    entry{message::allocate_root_kind,
          &allocating,
          {piece{root_kind, subject, context}, piece{no_parent}, piece{no_allocation}}},
    entry{message::allocate_wrong_parent_kind,
          &allocating,
          {piece{no_child, subject}, piece{called, context}, piece{no_allocation}}},
    entry{message::query_no_such_instance,
          &querying,
          {piece{instance_missing, subject}, piece{query_failed}}},
    entry{message::query_bad_parent, &querying, {piece{bad_parent, subject}, piece{query_failed}}},
    entry{message::query_no_such_object,
          &querying,
          {piece{no_such_object, subject}, piece{"template \"%s\".\n", context},
           piece{query_failed}}},
    entry{message::query_root_kind,
          &querying,
          {piece{root_kind, subject, context}, piece{no_parent}, piece{query_failed}}},
    entry{message::query_wrong_parent_kind,
          &querying,
          {piece{no_child, subject}, piece{called, context}, piece{query_failed}}},
    entry{message::query_array_too_small,
          &querying,
          {piece{"     The number of \"%s\" objects\n", subject},
           piece{"     is larger than the object address array.\n"}, piece{query_failed}}},
    entry{message::put_no_such_instance,
          &storing,
          {piece{instance_missing, subject}, piece{not_written}}},
    entry{message::put_no_such_access,
          &storing,
          {piece{access_missing, subject}, piece{not_written}}},
    entry{
        message::put_different_roots,
        &storing,
        {piece{different_roots, subject, context}, piece{different_roots_end}, piece{not_written}}},
    entry{message::get_no_such_instance,
          &retrieving,
          {piece{instance_missing, subject}, piece{not_read}}},
    entry{message::get_no_such_access,
          &retrieving,
          {piece{access_missing, subject}, piece{not_read}}},
    entry{message::get_different_roots,
          &retrieving,
          {piece{different_roots, subject, context}, piece{different_roots_end}, piece{not_read}}},
    entry{message::size_no_such_instance,
          &sizing,
          {piece{instance_missing, subject}, piece{no_size}}},
    entry{message::size_no_such_access, &sizing, {piece{access_missing, subject}, piece{no_size}}},
    entry{message::size_different_roots,
          &sizing,
          {piece{different_roots, subject, context}, piece{different_roots_end}, piece{no_size}}},
    entry{message::save_cannot_write,
          &saving,
          {piece{"     Cannot write saved file \"%s\" in full.\n", subject},
           piece{"     Nothing was saved; a file of that name is kept as it was.\n\n"}}},
    entry{message::save_no_such_instance,
          &saving,
          {piece{instance_missing, subject}, piece{nothing_saved}}},
    entry{message::restore_cannot_read,
          &cannot_restore,
          {piece{"     Cannot read saved file \"%s\".\n", subject}, piece{nothing_restored}}},
    entry{message::restore_malformed,
          &restoring,
          {piece{"     %s.\n", subject}, piece{nothing_restored}}},
    entry{message::restore_no_such_template,
          &restoring,
          {piece{"     Instance \"%s\" is of template \"%s\", which has not been read.\n", subject,
                 context},
           piece{nothing_restored}}},
    entry{message::restore_object_does_not_fit,
          &restoring,
          {piece{does_not_fit, subject},
           piece{"     the template has no place for object \"%s\".\n", context},
           piece{nothing_restored}}},
    entry{message::restore_attribute_does_not_fit,
          &restoring,
          {piece{does_not_fit, subject},
           piece{"     the template has no attribute \"%s\" of that type.\n", context},
           piece{nothing_restored}}},
    entry{message::restore_instance_exists,
          &restoring,
          {piece{instance_exists, subject}, piece{nothing_restored}}},
};

// Printed length of a format without placeholders: each "%%" prints one character.
constexpr std::size_t printed_length(std::string_view format) {
    // A percent sign makes the loop skip the character after it, so the pair counts once: six
    // percent signs add 3 to the length. A placeholder such as %s would also count as one,
    // whatever it printed, hence the limit to formats without any.
    std::size_t length = 0;
    for (std::size_t i = 0; i < format.size(); ++i, ++length)
        if (format[i] == '%')
            ++i;
    return length;
}

// Measures the heading as printed but the tag as written, which agree with the output because only
// spaces come before the tag's parenthesis.
constexpr bool opening_parenthesis_in_column_60(const group& g) {
    // 59 characters before the parenthesis put it in column 60, counted from 1. For the warning
    // heading that is 44 printed characters and 15 spaces.
    return printed_length(g.heading) + g.tag.find('(') == 59;
}

// Entries have different numbers of pieces and the places left over have an empty format, so the
// last piece that counts is the last one with text.
constexpr bool last_piece_ends_with_empty_line(const entry& e) {
    std::string_view last;
    for (const piece& p : e.pieces)
        if (!p.format.empty())
            last = p.format;
    // The first newline ends the last line of text and the second makes the empty line that parts
    // this message from the next.
    return last.ends_with("\n\n");
}

// Compares each entry with the one before it, starting at the second. Equal codes fail as well, so
// a code has one entry at most and find cannot meet two candidates.
constexpr bool strictly_increasing_codes() {
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (entries[i - 1].code >= entries[i].code)
            return false;
    return true;
}

// Without this order the binary search in find could miss an entry that is there.
static_assert(strictly_increasing_codes());
// Groups are checked through the entries that own them, so a new group is measured only once an
// entry uses it.
static_assert(std::all_of(entries.begin(), entries.end(), [](const entry& e) {
    return opening_parenthesis_in_column_60(*e.owner) && last_piece_ends_with_empty_line(e);
}));

} // namespace

// Gives the entry of a code, or null for a code without one, which callers have to expect since
// any number may be passed. The entry is constant data and stays valid as long as the program
// runs.
const entry* find(std::uint32_t code) noexcept {
    // The search stops at the first entry whose code is not below the one wanted. That may be a
    // higher code, or the end of the array if all are lower, so it is not yet a match.
    const auto* found =
        std::lower_bound(entries.begin(), entries.end(), code, [](const entry& e, std::uint32_t c) {
            // The entry's code is turned into the unsigned type of the argument, as the two cannot
            // be compared directly.
            return static_cast<std::uint32_t>(e.code) < c;
        });
    // The test for the end has to come first, because there is no entry there whose code could be
    // read. A code that falls in a gap between two entries fails the second test and gives null.
    return found != entries.end() && static_cast<std::uint32_t>(found->code) == code ? found
                                                                                     : nullptr;
}

// The bound for at: a walk over the whole catalogue runs from 0 to one below this.
std::size_t size() noexcept {
    return entries.size();
}

// Takes a position, not a message code; find is the way in by code. The index is not checked and
// must be below size(). Rising positions give rising codes.
const entry& at(std::size_t index) noexcept {
    return entries[index];
}

} // namespace rp::catalogue
