// SPDX-License-Identifier: Apache-2.0
// The statuses of every entry point: one table of names and texts, rp_status_name and
// rp_status_text read from it.
#include "reposit_int/reposit_int.h"

#include "core/names.h"

#include <array>
#include <span>
#include <string_view>

namespace rp {

namespace {

// Tells what a status number means for one given entry point, since each has failures of its own
// beside two shared statuses. rp_status_name and rp_status_text both go through find_status, which
// matches the asked name against the C and Fortran spellings in entry_points, settles the two
// shared statuses itself and leaves the rest to find_row. The rows are constants that point to
// string literals, so nothing is allocated or freed and calls may come in any order. A name or
// number that matches nothing gives null.
struct status_row {
    int status;
    const char* name;
    const char* text;
};

// Every entry point with a status returns the first; the second, those that make something
// on the heap, and every Fortran entry point, whose argument copies may not be made.
constexpr status_row done{RP_STATUS_OK, "RP_STATUS_OK", "done"};
// Kept out of the row lists: find_status decides from the spelling asked for and the heap field
// whether it applies.
constexpr status_row no_memory{RP_STATUS_NO_MEMORY, "RP_STATUS_NO_MEMORY",
                               "the heap could not supply what the call needed"};

// The lists hold only what is particular to their entry points. Order within a list means nothing
// to find_row unless a value repeats, but it matters where entry_points takes just the front of
// one. The spans there point into these arrays, so the arrays need static storage.
constexpr std::array initialize_rows{
    status_row{RP_INITIALIZE_NO_MESSAGE_FILE, "RP_INITIALIZE_NO_MESSAGE_FILE",
               "the message file could not be created: messages are dropped"},
};
constexpr std::array read_rows{
    status_row{RP_READ_NOT_OPENED, "RP_READ_NOT_OPENED",
               "the definition file could not be opened or read"},
    status_row{RP_READ_REPORTED, "RP_READ_REPORTED", "read, and some line was reported"},
};
constexpr std::array dump_rows{
    status_row{RP_DUMP_NOT_WRITTEN, "RP_DUMP_NOT_WRITTEN",
               "the dump file could not be created or written"},
};
constexpr std::array save_rows{
    status_row{RP_SAVE_NOT_WRITTEN, "RP_SAVE_NOT_WRITTEN",
               "the saved file could not be created or written in full: an earlier one is kept"},
    status_row{RP_SAVE_NO_SUCH_INSTANCE, "RP_SAVE_NO_SUCH_INSTANCE", "no such instance"},
};
constexpr std::array restore_rows{
    status_row{RP_RESTORE_NOT_READ, "RP_RESTORE_NOT_READ",
               "the saved file could not be opened or read"},
    status_row{RP_RESTORE_MALFORMED, "RP_RESTORE_MALFORMED",
               "not a saved file, or cut short or malformed"},
    status_row{RP_RESTORE_DOES_NOT_FIT, "RP_RESTORE_DOES_NOT_FIT",
               "a template it names has not been read, or the saved tree does not fit it"},
    status_row{RP_RESTORE_INSTANCE_EXISTS, "RP_RESTORE_INSTANCE_EXISTS",
               "an instance of that name exists"},
};
constexpr std::array new_rows{
    status_row{RP_NEW_NO_SUCH_TEMPLATE, "RP_NEW_NO_SUCH_TEMPLATE",
               "no such template, or one without a root object"},
    status_row{RP_NEW_INSTANCE_EXISTS, "RP_NEW_INSTANCE_EXISTS", "an instance of that name exists"},
};
constexpr std::array delete_rows{
    status_row{RP_DELETE_NO_SUCH_INSTANCE, "RP_DELETE_NO_SUCH_INSTANCE", "no such instance"},
};
// rp_allocate's are the first five, rp_query's all six.
constexpr std::array object_rows{
    status_row{RP_OBJECT_NO_SUCH_INSTANCE, "RP_OBJECT_NO_SUCH_INSTANCE", "no such instance"},
    status_row{RP_OBJECT_BAD_PARENT, "RP_OBJECT_BAD_PARENT",
               "the parent is null, not an object of this instance, or not live"},
    status_row{RP_OBJECT_NO_SUCH_KIND, "RP_OBJECT_NO_SUCH_KIND",
               "no object of that name in the template"},
    status_row{RP_OBJECT_ROOT_KIND, "RP_OBJECT_ROOT_KIND", "the object is the template's root"},
    status_row{RP_OBJECT_WRONG_PARENT_KIND, "RP_OBJECT_WRONG_PARENT_KIND",
               "the parent is not of the object's parent kind"},
    status_row{RP_QUERY_ARRAY_FULL, "RP_QUERY_ARRAY_FULL",
               "more matches than the array holds: the first ones are stored"},
};
// One list serves storing, retrieving and sizing, so a row added here becomes an answer for all
// three and for their Fortran twins.
constexpr std::array transfer_rows{
    status_row{RP_TRANSFER_NO_SUCH_INSTANCE, "RP_TRANSFER_NO_SUCH_INSTANCE", "no such instance"},
    status_row{RP_TRANSFER_NO_SUCH_ACCESS, "RP_TRANSFER_NO_SUCH_ACCESS", "no such access"},
    status_row{RP_TRANSFER_DIFFERENT_TEMPLATES, "RP_TRANSFER_DIFFERENT_TEMPLATES",
               "the instance and the access belong to different templates"},
};
// The look-inside entry points; they never run out of memory, as they make nothing. Each
// reports the failures of the names it is given, and all of them an array too small.
constexpr status_row no_such_kind{
    RP_INSPECT_NO_SUCH_KIND, "RP_INSPECT_NO_SUCH_KIND",
    "not a kind of definition: RP_TEMPLATE, RP_ACCESS or RP_INSTANCE"};
constexpr status_row no_such_definition{RP_INSPECT_NO_SUCH_DEFINITION,
                                        "RP_INSPECT_NO_SUCH_DEFINITION",
                                        "no definition of that kind and name"};
constexpr status_row bad_object{
    RP_INSPECT_BAD_OBJECT, "RP_INSPECT_BAD_OBJECT",
    "the handle is null, not an object of that definition, or not live"};
constexpr status_row no_such_attribute{RP_INSPECT_NO_SUCH_ATTRIBUTE, "RP_INSPECT_NO_SUCH_ATTRIBUTE",
                                       "the object has no attribute at that position"};
constexpr status_row array_full{
    RP_INSPECT_ARRAY_FULL, "RP_INSPECT_ARRAY_FULL",
    "an array was too small: what fits is stored, the counts are whole"};
// These four lists hold copies of the shared rows above, so a text is changed in one place. Each
// list has the rows of the one before it and one more.
constexpr std::array definitions_rows{no_such_kind, array_full};
constexpr std::array definition_rows{no_such_kind, no_such_definition, array_full};
constexpr std::array object_inspect_rows{no_such_kind, no_such_definition, bad_object, array_full};
constexpr std::array attribute_data_rows{no_such_kind, no_such_definition, bad_object,
                                         no_such_attribute, array_full};

// Whether the rp_ entry point itself may run out of memory; its Fortran twin always may.
enum class heap_use : bool { none, may_run_short };

// One entry point under both its spellings. An entry that leaves heap out knows no_memory only
// when asked by its Fortran name.
struct entry_point {
    std::string_view c_name;
    std::string_view fortran_name;    // empty for an entry point without a Fortran twin
    std::span<const status_row> rows; // besides done and no_memory
    heap_use heap = heap_use::none;
};

// first(5) cuts RP_QUERY_ARRAY_FULL from rp_allocate's rows, so that row must stay last in
// object_rows, and a new row common to both goes before it with the 5 raised. rp_find and
// rp_indexes have no rows: asked by those names, find_status knows only the done status.
constexpr std::array entry_points{
    entry_point{"rp_initialize", "RPINIT", initialize_rows},
    entry_point{"rp_read", "RPREAD", read_rows, heap_use::may_run_short},
    entry_point{"rp_dump", "RPDUMP", dump_rows},
    entry_point{"rp_new", "RPNEW", new_rows, heap_use::may_run_short},
    entry_point{"rp_find", "RPFIND", {}},
    entry_point{"rp_delete", "RPDELE", delete_rows},
    entry_point{"rp_allocate", "RPALLO", std::span(object_rows).first(5), heap_use::may_run_short},
    entry_point{"rp_query", "RPQERY", object_rows},
    entry_point{"rp_putdata", "RPPUTD", transfer_rows, heap_use::may_run_short},
    entry_point{"rp_getdata", "RPGETD", transfer_rows},
    entry_point{"rp_getsize", "RPGETS", transfer_rows},
    entry_point{"rp_save", "RPSAVE", save_rows, heap_use::may_run_short},
    entry_point{"rp_restore", "RPREST", restore_rows, heap_use::may_run_short},
    entry_point{"rp_definitions", {}, definitions_rows},
    entry_point{"rp_definition", {}, definition_rows},
    entry_point{"rp_objectname", {}, object_inspect_rows},
    entry_point{"rp_children", {}, object_inspect_rows},
    entry_point{"rp_attributes", {}, object_inspect_rows},
    entry_point{"rp_attributedata", {}, attribute_data_rows},
    entry_point{"rp_indexes", {}, {}},
};

// find_status answers the two shared statuses before it looks at any rows, so a row with either
// value could never be reached. Checked while compiling, over every list an entry point uses.
constexpr bool no_row_repeats_a_common_status() {
    for (const entry_point& e : entry_points)
        for (const status_row& row : e.rows)
            if (row.status == done.status || row.status == no_memory.status)
                return false;
    return true;
}
static_assert(no_row_repeats_a_common_status());

// Gives a pointer into the list itself, valid as long as the program runs, or null when no row has
// the status. If two rows had the same value, the first would win.
const status_row* find_row(std::span<const status_row> rows, int status) noexcept {
    for (const status_row& row : rows)
        if (row.status == status)
            return &row;
    return nullptr;
}

// The same number can have a different answer under each spelling: no_memory for "rp_find" gives
// null, as heap is none there, while for "RPFIND" it gives the row.
const status_row* find_status(const char* entry_point_name, int status) noexcept {
    const std::string_view name = as_name(entry_point_name);
    for (const entry_point& e : entry_points) {
        // An empty fortran_name marks a missing twin and must not take part in the comparison. The
        // result is kept because the no_memory answer below depends on which spelling matched.
        const bool fortran = !e.fortran_name.empty() && same_name(e.fortran_name, name);
        if (!fortran && !same_name(e.c_name, name))
            continue;
        if (status == done.status)
            return &done;
        // Null here says that this entry point does not return the status, though the number
        // itself is known.
        if (status == no_memory.status)
            return fortran || e.heap == heap_use::may_run_short ? &no_memory : nullptr;
        // The first entry that matches settles the answer. A status it does not list gives null
        // even if another entry point has that number.
        return find_row(e.rows, status);
    }
    return nullptr;
}

} // namespace

} // namespace rp

extern "C" {

// The result is a string literal, or null for an unknown entry point or a status it does not
// return, so callers test it before printing and never free it.
const char* rp_status_name(const char* entry_point, int status) noexcept {
    const rp::status_row* const row = rp::find_status(entry_point, status);
    return row ? row->name : nullptr;
}

// Finds the same row as rp_status_name, so for equal arguments both give a string or both give
// null.
const char* rp_status_text(const char* entry_point, int status) noexcept {
    const rp::status_row* const row = rp::find_status(entry_point, status);
    return row ? row->text : nullptr;
}

} // extern "C"
