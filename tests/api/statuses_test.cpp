// SPDX-License-Identifier: Apache-2.0
// rp_status_name and rp_status_text: every status an entry point returns has a name and a
// text under either family's name; everything else has none. rp_type_name likewise for the
// attribute type codes.
#include "reposit_int/reposit_int.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One status of one entry point, with the entry point's C and Fortran names side by side, since
// both must lead to the same answer.
struct named_status {
    const char* c_name;
    const char* fortran_name;
    int status;
    const char* name;
};

// A status number has meaning only together with its entry point, so each row pairs the two;
// RP_STATUS_OK and RP_STATUS_NO_MEMORY are shared and recur under several. The last column spells
// out the constant's own identifier, so renaming a constant means changing its string here and in
// the library.
constexpr named_status named_statuses[] = {
    {"rp_initialize", "RPINIT", RP_INITIALIZE_NO_MESSAGE_FILE, "RP_INITIALIZE_NO_MESSAGE_FILE"},
    {"rp_read", "RPREAD", RP_STATUS_OK, "RP_STATUS_OK"},
    {"rp_read", "RPREAD", RP_READ_NOT_OPENED, "RP_READ_NOT_OPENED"},
    {"rp_read", "RPREAD", RP_READ_REPORTED, "RP_READ_REPORTED"},
    {"rp_read", "RPREAD", RP_STATUS_NO_MEMORY, "RP_STATUS_NO_MEMORY"},
    {"rp_dump", "RPDUMP", RP_DUMP_NOT_WRITTEN, "RP_DUMP_NOT_WRITTEN"},
    {"rp_new", "RPNEW", RP_NEW_NO_SUCH_TEMPLATE, "RP_NEW_NO_SUCH_TEMPLATE"},
    {"rp_new", "RPNEW", RP_NEW_INSTANCE_EXISTS, "RP_NEW_INSTANCE_EXISTS"},
    {"rp_find", "RPFIND", RP_STATUS_OK, "RP_STATUS_OK"},
    {"rp_delete", "RPDELE", RP_DELETE_NO_SUCH_INSTANCE, "RP_DELETE_NO_SUCH_INSTANCE"},
    {"rp_allocate", "RPALLO", RP_OBJECT_NO_SUCH_INSTANCE, "RP_OBJECT_NO_SUCH_INSTANCE"},
    {"rp_allocate", "RPALLO", RP_OBJECT_WRONG_PARENT_KIND, "RP_OBJECT_WRONG_PARENT_KIND"},
    {"rp_query", "RPQERY", RP_OBJECT_BAD_PARENT, "RP_OBJECT_BAD_PARENT"},
    {"rp_query", "RPQERY", RP_QUERY_ARRAY_FULL, "RP_QUERY_ARRAY_FULL"},
    {"rp_putdata", "RPPUTD", RP_TRANSFER_NO_SUCH_INSTANCE, "RP_TRANSFER_NO_SUCH_INSTANCE"},
    {"rp_getdata", "RPGETD", RP_TRANSFER_NO_SUCH_ACCESS, "RP_TRANSFER_NO_SUCH_ACCESS"},
    {"rp_getsize", "RPGETS", RP_TRANSFER_DIFFERENT_TEMPLATES, "RP_TRANSFER_DIFFERENT_TEMPLATES"},
    {"rp_save", "RPSAVE", RP_SAVE_NOT_WRITTEN, "RP_SAVE_NOT_WRITTEN"},
    {"rp_save", "RPSAVE", RP_SAVE_NO_SUCH_INSTANCE, "RP_SAVE_NO_SUCH_INSTANCE"},
    {"rp_restore", "RPREST", RP_RESTORE_NOT_READ, "RP_RESTORE_NOT_READ"},
    {"rp_restore", "RPREST", RP_RESTORE_MALFORMED, "RP_RESTORE_MALFORMED"},
    {"rp_restore", "RPREST", RP_RESTORE_DOES_NOT_FIT, "RP_RESTORE_DOES_NOT_FIT"},
    {"rp_restore", "RPREST", RP_RESTORE_INSTANCE_EXISTS, "RP_RESTORE_INSTANCE_EXISTS"},
    {"rp_restore", "RPREST", RP_STATUS_NO_MEMORY, "RP_STATUS_NO_MEMORY"},
};

TEST(Statuses, EachStatusHasItsNameAndATextUnderBothFamilies) {
    for (const named_status& s : named_statuses)
        for (const char* entry_point : {s.c_name, s.fortran_name}) {
            // Names the entry point and status in a failure message, which the loops would
            // otherwise hide.
            SCOPED_TRACE(std::string(entry_point) + " " + std::to_string(s.status));
            // Asserted rather than expected, because the checks that follow need a string; the
            // text's first character is read directly.
            ASSERT_NE(rp_status_name(entry_point, s.status), nullptr);
            EXPECT_STREQ(rp_status_name(entry_point, s.status), s.name);
            ASSERT_NE(rp_status_text(entry_point, s.status), nullptr);
            EXPECT_NE(rp_status_text(entry_point, s.status)[0], '\0');
        }
}

TEST(Statuses, EntryPointNamesIgnoreLetterCase) {
    // The number 2 is RP_READ_REPORTED in the table above; the answer keeps its own spelling
    // whatever case the question used.
    EXPECT_STREQ(rp_status_name("RP_READ", 2), "RP_READ_REPORTED");
    EXPECT_STREQ(rp_status_name("rpread", 2), "RP_READ_REPORTED");
    EXPECT_STREQ(rp_status_text("Rp_Delete", 1), "no such instance");
}

TEST(Statuses, WhatNoEntryPointReturnsHasNoName) {
    struct unknown {
        const char* entry_point;
        int status;
    };
    // Covers a status that belongs to a sibling call, numbers just outside a call's range, calls
    // that return no status, a name one letter too long, and an empty or null name. For rp_close
    // even 0 has no name.
    constexpr unknown unknowns[] = {
        {"rp_allocate", RP_QUERY_ARRAY_FULL}, // rp_query's alone
        {"rp_read", 3},
        {"rp_find", 1},
        {"rp_read", -1},
        {"rp_close", 0},      // no status
        {"rp_makestring", 0}, // no status
        {"rp_reads", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const unknown& u : unknowns) {
        SCOPED_TRACE(std::string(u.entry_point ? u.entry_point : "(null)") + " " +
                     std::to_string(u.status));
        EXPECT_EQ(rp_status_name(u.entry_point, u.status), nullptr);
        EXPECT_EQ(rp_status_text(u.entry_point, u.status), nullptr);
    }
}

// Out of memory only where the call can run short: the rp_ entry points that make records or
// buffers, and every Fortran entry point, whose argument copies may not be made.
TEST(Statuses, OutOfMemoryHasANameOnlyWhereTheCallCanRunShort) {
    // RPFIND and RPDELE belong here while rp_find and rp_delete are in the list below: the two
    // families differ in this one status.
    for (const char* entry_point :
         {"rp_read", "rp_new", "rp_allocate", "rp_putdata", "rp_save", "rp_restore", "RPREAD",
          "RPNEW", "RPALLO", "RPPUTD", "RPSAVE", "RPREST", "RPFIND", "RPDELE", "RPQERY", "RPGETD",
          "RPGETS", "RPDUMP", "RPINIT"})
        EXPECT_STREQ(rp_status_name(entry_point, RP_STATUS_NO_MEMORY), "RP_STATUS_NO_MEMORY")
            << entry_point;
    for (const char* entry_point :
         {"rp_find", "rp_delete", "rp_query", "rp_getdata", "rp_getsize", "rp_dump",
          "rp_initialize", "rp_definitions", "rp_attributedata", "rp_indexes"}) {
        EXPECT_EQ(rp_status_name(entry_point, RP_STATUS_NO_MEMORY), nullptr) << entry_point;
        // Shows that the entry point is known, so the null above is about the status and not about
        // a misspelt name.
        EXPECT_STREQ(rp_status_name(entry_point, RP_STATUS_OK), "RP_STATUS_OK") << entry_point;
    }
}

// The names describe what the calls return: a failing call's status reads as its name.
TEST(Statuses, AFailingCallsStatusReadsAsItsName) {
    // Starts at a value that has no name, so a call that left the status alone would fail the
    // comparison.
    int status = -1;
    rp_delete("no such instance", &status);
    EXPECT_STREQ(rp_status_name("rp_delete", status), "RP_DELETE_NO_SUCH_INSTANCE");
    // The path leads to no file, so the read ends before any definition is looked at, with the
    // status for a file not opened rather than for reported errors.
    rp_read("", "no/such/file.def", &status);
    EXPECT_STREQ(rp_status_name("rp_read", status), "RP_READ_NOT_OPENED");
}

} // namespace

// rp_type_name gives each type code its keyword, as definition files spell it, and nothing
// for a code that names no type.
TEST(TypeNames, EachCodeHasItsKeywordAndNothingElseHasOne) {
    // Pairs a type code with the exact spelling expected, letter case included: "Intarray", not
    // "IntArray".
    struct named_type {
        int code;
        const char* keyword;
    };
    constexpr named_type named_types[] = {
        {RP_TYPE_INTEGER, "Integer"},   {RP_TYPE_ENUM, "Enum"},
        {RP_TYPE_REAL, "Real"},         {RP_TYPE_STRING, "String"},
        {RP_TYPE_INTARRAY, "Intarray"}, {RP_TYPE_REALARRAY, "Realarray"},
    };
    for (const named_type& t : named_types)
        EXPECT_STREQ(rp_type_name(t.code), t.keyword) << t.code;
    // Tries the values on both sides of the valid codes, 0 and one past RP_TYPE_REALARRAY, and two
    // further away. A type added after RP_TYPE_REALARRAY would make the third value valid and call
    // for a change here.
    for (const int code : {0, -1, RP_TYPE_REALARRAY + 1, 99999999})
        EXPECT_EQ(rp_type_name(code), nullptr) << code;
}
