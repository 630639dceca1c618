/* SPDX-License-Identifier: Apache-2.0 */
/* reposit_int: the public interface of the in-memory repository of hierarchical typed data.
 *
 * Two families of entry points reach the same operations:
 *  - rp_...  for C and C++ callers: NUL-terminated strings, 32-bit integers;
 *  - RP....  for Fortran callers: strings with hidden 64-bit lengths appended after the
 *            explicit arguments, integers as 64-bit values, everything by address.
 * Object handles are opaque addresses of rp_object records; they stay valid until their
 * instance is deleted or the library is closed.
 *
 * Every entry point except rp_close and the conversion routines reports through a status
 * out-parameter: 0 on success, a small positive code on failure. Failures are also written
 * as numbered messages to the message file opened by rp_initialize. Those that make records
 * or buffers (rp_read, rp_new, rp_allocate, rp_putdata, rp_save, rp_restore) and every
 * Fortran entry point may also report RP_STATUS_NO_MEMORY (below), which has no message.
 *
 * Any thread may call any entry point: one process lock serializes the calls, so concurrent
 * callers get what some serialized run of their calls gives. rp_lock and rp_unlock (below)
 * make a sequence of calls atomic.
 * The full reference, with every status and message, is docs/api.md of the sources. */
#ifndef REPOSIT_INT_H
#define REPOSIT_INT_H

#include <stdint.h>

#include "reposit_int_version.h"

/* RP_API marks the exported entry points. Define REPOSIT_INT_STATIC when linking the
 * library's objects directly instead of the shared library. */
#if defined(REPOSIT_INT_STATIC)
#define RP_API
#elif defined(_WIN32)
#if defined(REPOSIT_INT_BUILDING)
#define RP_API __declspec(dllexport)
#else
#define RP_API __declspec(dllimport)
#endif
#else
#define RP_API __attribute__((visibility("default")))
#endif

/* Nothing the library does throws; C++ callers may rely on it. */
#ifdef __cplusplus
#define RP_NOEXCEPT noexcept
#else
#define RP_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct rp_object rp_object;

/* Status 9 of every entry point with a status: the heap could not supply what the call
 * needed. No message is written, the repository stays consistent and nothing leaks. What
 * stays done: rp_new and rp_allocate create nothing; rp_read keeps what the file gave up to
 * the line whose record could not be made, as if the file ended there, and a path it could
 * not note as read may be read by a later call; rp_putdata stores every value but those of
 * the buffers it could not make (those attributes hold no data); rp_save writes nothing and
 * rp_restore makes nothing; an RP... entry point whose argument copies cannot be made calls
 * nothing. */
enum { RP_STATUS_NO_MEMORY = 9 };

/* ---- Named statuses and values --------------------------------------------------------- */

/* 0: the call did what it was asked (every entry point with a status). */
enum { RP_STATUS_OK = 0 };
/* rp_initialize */
enum { RP_INITIALIZE_NO_MESSAGE_FILE = 1 };
/* rp_read */
enum { RP_READ_NOT_OPENED = 1, RP_READ_REPORTED = 2 };
/* rp_dump */
enum { RP_DUMP_NOT_WRITTEN = 1 };
/* rp_new */
enum { RP_NEW_NO_SUCH_TEMPLATE = 1, RP_NEW_INSTANCE_EXISTS = 2 };
/* rp_delete */
enum { RP_DELETE_NO_SUCH_INSTANCE = 1 };
/* rp_allocate and rp_query; RP_QUERY_ARRAY_FULL is rp_query's alone */
enum {
    RP_OBJECT_NO_SUCH_INSTANCE = 1,
    RP_OBJECT_BAD_PARENT = 2,
    RP_OBJECT_NO_SUCH_KIND = 3,
    RP_OBJECT_ROOT_KIND = 4,
    RP_OBJECT_WRONG_PARENT_KIND = 5,
    RP_QUERY_ARRAY_FULL = 6
};
/* rp_putdata, rp_getdata and rp_getsize */
enum {
    RP_TRANSFER_NO_SUCH_INSTANCE = 1,
    RP_TRANSFER_NO_SUCH_ACCESS = 2,
    RP_TRANSFER_DIFFERENT_TEMPLATES = 3
};
/* rp_save */
enum { RP_SAVE_NOT_WRITTEN = 1, RP_SAVE_NO_SUCH_INSTANCE = 2 };
/* rp_restore */
enum {
    RP_RESTORE_NOT_READ = 1,
    RP_RESTORE_MALFORMED = 2,
    RP_RESTORE_DOES_NOT_FIT = 3,
    RP_RESTORE_INSTANCE_EXISTS = 4
};

/* the look-inside entry points, rp_definitions to rp_attributedata */
enum {
    RP_INSPECT_NO_SUCH_KIND = 1,
    RP_INSPECT_NO_SUCH_DEFINITION = 2,
    RP_INSPECT_BAD_OBJECT = 3,
    RP_INSPECT_NO_SUCH_ATTRIBUTE = 4,
    RP_INSPECT_ARRAY_FULL = 6
};

/* The name of a status as above ("RP_READ_NOT_OPENED") and a short text saying what it
 * means ("the definition file could not be opened"), for the entry point named in either
 * family ("rp_read" or "RPREAD", letter case aside). Null for an entry point without a
 * status or a status it never returns. The strings are the library's own and stay valid. */
RP_API const char* rp_status_name(const char* entry_point, int status) RP_NOEXCEPT;
RP_API const char* rp_status_text(const char* entry_point, int status) RP_NOEXCEPT;

/* Attribute type codes, as attributes keep them and the dump writes them. */
enum {
    RP_TYPE_INTEGER = 1,
    RP_TYPE_ENUM = 2,
    RP_TYPE_REAL = 3,
    RP_TYPE_STRING = 4,
    RP_TYPE_INTARRAY = 5,
    RP_TYPE_REALARRAY = 6
};
/* The keyword of a type code as definition files and the dump spell it ("Integer" for
 * RP_TYPE_INTEGER ... "Realarray"); null for a code that names no type. The strings are the
 * library's own and stay valid. */
RP_API const char* rp_type_name(int type_code) RP_NOEXCEPT;

/* What an unset Integer, Enum or Intarray element and an unset Real or Realarray element
 * read as. */
enum { RP_MISSING_INT = 99999999 };
#define RP_MISSING_REAL 1.0e35

/* ---- Lifecycle ------------------------------------------------------------------------ */

/* Starts the library and creates the message file (replacing one of that name). Only the
 * first call of a process does anything.
 * status: 0 ready (or ready before); 1 the message file could not be created or the name is
 *         empty: the library works, its messages are dropped. */
RP_API void rp_initialize(const char* message_file_name, int* status) RP_NOEXCEPT;

/* Closes the message file and releases the whole repository; every handle becomes invalid.
 * A second call does nothing. */
RP_API void rp_close(void) RP_NOEXCEPT;

/* The version of the library that runs, as "MAJOR.MINOR.PATCH": that of the library loaded,
 * which may be later than RP_VERSION_STRING of the headers a program was built with. Callable
 * at any time; the string is the library's own and stays valid. */
RP_API const char* rp_version(void) RP_NOEXCEPT;

/* ---- Definition files and the dump -------------------------------------------------- */

/* Reads one definition file, found as the value of the environment variable
 * `directory_variable`, a separator and `definition_file` (the file name alone when the
 * variable is unset or empty), then binds every access and instance to its template. Each
 * path is read once per process, compared without regard to letter case.
 * status: 0 read with nothing reported, or read before; 1 not opened (message 2);
 *         2 read, and some line reported (messages 11 to 27). */
RP_API void rp_read(const char* directory_variable, const char* definition_file,
                    int* status) RP_NOEXCEPT;
/* Writes the selected kinds (non-zero flags) to a new text file `dump_path`, replacing one
 * of that name; changes nothing in the repository.
 * status: 0 written; 1 the file could not be created (message 31). */
RP_API void rp_dump(const char* dump_path, int with_templates, int with_accesses,
                    int with_instances, int* status) RP_NOEXCEPT;

/* ---- Saved files ------------------------------------------------------------------- */
/* A saved file holds instances with every object, attribute and value exactly as they are
 * (the format is docs/saved.md of the sources); the Linux and Windows builds write the same
 * bytes and read each other's files. */

/* Writes the instance `instance_name`, or every instance when it is null or empty, to the file
 * `file`, created or replaced. The file is written aside and moved into place once whole, so a
 * failure leaves a file of that name as it was. Changes nothing in the repository.
 * status: 0 written; 1 the file could not be created or written in full (message 101);
 *         2 no such instance (message 102), no file touched. */
RP_API void rp_save(const char* file, const char* instance_name, int* status) RP_NOEXCEPT;
/* Reads a file that rp_save wrote, found as rp_read finds a definition file, and makes its
 * instances again, bound to the templates of those names, which must have been read. All or
 * nothing: after any failure none of the file's instances exists and no counter has moved.
 * status: 0 restored; 1 the file could not be opened or read (message 111); 2 it is not a saved
 *         file, or is cut short or malformed (112, naming the line); 3 a template it names has
 *         not been read (113), or the saved tree does not fit it (114, 115, naming the object's
 *         path); 4 an instance of that name exists already (116). */
RP_API void rp_restore(const char* directory_variable, const char* file, int* status) RP_NOEXCEPT;

/* ---- Instances --------------------------------------------------------------------- */

/* Creates an instance of a template holding only its root object, whose attributes are
 * unset. *root receives the root's handle, null on failure.
 * status: 0 created; 1 no such template, or one without a root (message 36);
 *         2 an instance of that name exists (message 37). */
RP_API void rp_new(const char* instance_name, const char* template_name, rp_object** root,
                   int* status) RP_NOEXCEPT;
/* *root receives the instance's root handle, or null when there is no such instance.
 * status: always 0; no message. */
RP_API void rp_find(const char* instance_name, rp_object** root, int* status) RP_NOEXCEPT;
/* Releases the instance with its objects and values; its handles become invalid.
 * status: 0 deleted; 1 no such instance (message 46). */
RP_API void rp_delete(const char* instance_name, int* status) RP_NOEXCEPT;
/* Adds an object of the kind `object_name` under *parent (written back unchanged), with
 * every attribute of its kind unset, placed among the parent's children in template order.
 * *new_object receives its handle; on failure it keeps its value and nothing is created.
 * status: 0 added; 1 no such instance (51); 2 the parent is null, not an object of this
 *         instance, or not live (52); 3 no such kind in the template (53); 4 the kind is the
 *         template's root (54); 5 the parent is not of the kind's parent kind (55). */
RP_API void rp_allocate(const char* instance_name, const char* object_name, rp_object** parent,
                        rp_object** new_object, int* status) RP_NOEXCEPT;
/* Stores the handles of the objects of kind `object_name` in the subtree of *parent (written
 * back unchanged) into objects[0..capacity-1], in sibling order, after setting every entry
 * to (rp_object*)-1; *n_objects receives how many were stored.
 * status: 0 done, also when nothing matched; 1 to 5 as rp_allocate (messages 61 to 65),
 *         every entry -1; 6 more matches than capacity (66): the first capacity are stored. */
RP_API void rp_query(const char* instance_name, const char* object_name, rp_object** parent,
                     int capacity, rp_object** objects, int* n_objects, int* status) RP_NOEXCEPT;

/* ---- Data transfer through an access ----------------------------------------------- */
/* Values travel in three pairs of arrays, in the access's order: ints (Integer, Enum and
 * Intarray elements) with int_counts (one entry per Intarray), reals (Real and Realarray
 * elements) with real_counts, chars (String characters back to back) with char_counts (one
 * length per String). Counts are numbers of elements; a negative count is taken as 0 and an
 * array of count 0 is never touched. Unset values read as 99999999 and 1.0e35.
 * status of all three: 0 done; 1 no such instance; 2 no such access; 3 the instance and
 * the access belong to different templates. */

/* Stores the values into the attributes that the access selects; the arrays are only read.
 * With n_ints, n_reals and n_chars all 0 it returns at once.
 * status: as above, messages 71 to 73; nothing is stored on failure. */
RP_API void rp_putdata(const char* instance_name, const char* access_name, int n_ints,
                       const int* ints, int n_int_counts, const int* int_counts, int n_reals,
                       const double* reals, int n_real_counts, const int* real_counts, int n_chars,
                       const char* chars, int n_char_counts, const int* char_counts,
                       int* status) RP_NOEXCEPT;
/* Copies the selected values into the arrays, in the order rp_putdata takes them. Every
 * element is first filled (99999999, 1.0e35, 0 bytes, count entries 0), also when the call
 * fails; a String or array that does not fit gets what fits and its count entry says so.
 * With n_ints, n_reals and n_chars all 0 nothing is written.
 * status: as above, messages 81 to 83. */
RP_API void rp_getdata(const char* instance_name, const char* access_name, int n_ints, int* ints,
                       int n_int_counts, int* int_counts, int n_reals, double* reals,
                       int n_real_counts, int* real_counts, int n_chars, char* chars,
                       int n_char_counts, int* char_counts, int* status) RP_NOEXCEPT;
/* How long the six arrays must be for this instance and access: each output can be passed
 * as the matching count of rp_putdata or rp_getdata. All six are 0 on failure.
 * status: as above, messages 91 to 93. */
RP_API void rp_getsize(const char* instance_name, const char* access_name, int* n_ints,
                       int* n_int_counts, int* n_reals, int* n_real_counts, int* n_chars,
                       int* n_char_counts, int* status) RP_NOEXCEPT;

/* ---- Threads ------------------------------------------------------------------------ */
/* Every entry point of both families, the conversion routines included, holds one process
 * lock while it runs; calls from other threads wait. A thread may take the lock itself to make
 * a sequence of calls atomic (a putdata and the getdata that checks it): the calls it makes
 * meanwhile take the lock again without waiting. Each rp_lock needs its rp_unlock on the same
 * thread; while a thread holds the lock every other thread's call waits, so do not hold it
 * across a wait for another thread that calls the library. A thread that ends holding it lets
 * go of it as it ends (not one stopped from outside, by TerminateThread). On POSIX, fork() waits
 * until no other thread holds the lock; the child starts with the lock free, or held by its one
 * thread when that thread held rp_lock at the fork (it then calls rp_unlock as the parent does). */

/* Takes the process lock, waiting while another thread holds it; nests on the same thread. */
RP_API void rp_lock(void) RP_NOEXCEPT;
/* Lets go of one rp_lock of the calling thread; does nothing on a thread that holds none. */
RP_API void rp_unlock(void) RP_NOEXCEPT;

/* ---- Looking inside ------------------------------------------------------------------ */
/* What the repository holds, for callers that show or check it: the definitions of each kind,
 * and an object's name, children and attributes. These calls change nothing and write no
 * message. A definition is named by its kind and its name; an object by its definition and its
 * handle, which is accepted only if it is a live object of that definition's tree (of a
 * template and an access too), compared before anything is read through it.
 * Names come back to back in a char array, without terminators, with one length per name:
 * every name with a length entry gets its full length; the characters are stored while they
 * fit whole, so what is stored is a prefix. A negative capacity is taken as 0, and a null
 * array as one without room, whatever its capacity (it is never written): a call with no
 * room tells the sizes.
 * status of all six (RP_INSPECT_...): 0 done; 1 kind not one of RP_TEMPLATE, RP_ACCESS,
 *         RP_INSTANCE; 2 no definition of that kind and name; 3 the handle is not a live
 *         object of it; 4 no attribute at that position; 6 an array was too small: what fits
 *         is stored and every count and length is the full figure. */
enum { RP_TEMPLATE = 1, RP_ACCESS = 2, RP_INSTANCE = 3 };

/* The names of every definition of the kind, in the order they were made: *n_definitions of
 * them, *n_name_chars characters in all. */
RP_API void rp_definitions(int kind, int capacity, int* name_lengths, int n_chars, char* names,
                           int* n_definitions, int* n_name_chars, int* status) RP_NOEXCEPT;
/* The definition's root object (null when it has none) and two names: its own as it was
 * defined, then that of the template it is bound to (empty for a template, and for an access
 * or instance not bound). name_lengths has two entries. */
RP_API void rp_definition(int kind, const char* name, rp_object** root, int n_chars, char* names,
                          int* name_lengths, int* status) RP_NOEXCEPT;
/* The object's name (its kind), *length characters. */
RP_API void rp_objectname(int kind, const char* definition, rp_object* object, int n_chars,
                          char* name, int* length, int* status) RP_NOEXCEPT;
/* The handles of the object's children in sibling order, *n_children of them. */
RP_API void rp_children(int kind, const char* definition, rp_object* object, int capacity,
                        rp_object** children, int* n_children, int* status) RP_NOEXCEPT;
/* The object's attributes in order, *n_attributes of them: for each, its type code (1 Integer,
 * 2 Enum, 3 Real, 4 String, 5 Intarray, 6 Realarray), its value (Integer and Enum value, Real
 * value, 99999999 and 1.0e35 when unset; the length of a String, the element count of an
 * array) and its name. types, values and name_lengths have `capacity` entries. */
RP_API void rp_attributes(int kind, const char* definition, rp_object* object, int capacity,
                          int* types, double* values, int* name_lengths, int n_chars, char* names,
                          int* n_attributes, int* n_name_chars, int* status) RP_NOEXCEPT;
/* The buffer of the attribute at `position` (0 for the first) of the object: a String's
 * characters into chars (no terminator), an Intarray's elements into ints, a Realarray's into
 * reals; *n_elements tells how many it holds, 0 for an attribute of another type or one that
 * holds nothing. The other arrays are not touched. */
RP_API void rp_attributedata(int kind, const char* definition, rp_object* object, int position,
                             int n_ints, int* ints, int n_reals, double* reals, int n_chars,
                             char* chars, int* n_elements, int* status) RP_NOEXCEPT;

/* Whether the side indexes that keep lookups by name and by handle fast are in use. When
 * memory for them runs out they are dropped, and the library walks its records instead, with
 * the same results, only slower on large models; the first lookup of a later call makes them
 * anew from the records when memory allows. *in_use: 1 in use (or not needed yet), 0 running
 * without them; *dropped: how often they were dropped for want of memory; *rebuilt: how often
 * they were made anew; both since the process started, at most INT_MAX. status: 0. */
RP_API void rp_indexes(int* in_use, int* dropped, int* rebuilt, int* status) RP_NOEXCEPT;

/* ---- Conversion routines for callers that convert Fortran arguments themselves ------- */

/* A new buffer of length + 1 bytes: the characters, then a 0 byte. The caller owns it and
 * releases it with free. Null when the heap cannot supply it. */
RP_API char* rp_makestring(const char* chars, uint64_t length) RP_NOEXCEPT;
/* A new array of count 32-bit integers, the low 32 bits of each element when copy is
 * non-zero, uninitialised otherwise; `array` itself when count is 0. Release it with
 * FreeIntClone. Null for a null array or when the heap cannot supply it. */
RP_API int32_t* CloneToInt(uint64_t count, int64_t* array, int32_t copy) RP_NOEXCEPT;
/* Releases a clone of CloneToInt, first copying it back into `array`, sign-extended, when
 * copy is non-zero. Does nothing for a null clone or `array` itself. */
RP_API void FreeIntClone(uint64_t count, int64_t* array, int32_t* clone, int32_t copy) RP_NOEXCEPT;

/* ---- Fortran-callable entry points ---------------------------------------------------- */
/* Each converts its arguments, calls the rp_ operation named beside it and converts back;
 * statuses and messages are the operation's; when a copy of an argument cannot be made, the
 * status is RP_STATUS_NO_MEMORY and nothing is called. Strings come with hidden lengths after the
 * explicit arguments and are copied untrimmed (pass TRIM(name)); INTEGER arguments are
 * 64-bit, of which the operation sees the low 32 bits; outputs are cleared in all 64 bits.
 * RPGETD copies the hidden length of chars back. */
/* rp_initialize */
RP_API void RPINIT(const char* path, int64_t* status, uint64_t path_len) RP_NOEXCEPT;
/* rp_read */
RP_API void RPREAD(const char* variable, const char* file, int64_t* status, uint64_t variable_len,
                   uint64_t file_len) RP_NOEXCEPT;
/* rp_dump */
RP_API void RPDUMP(const char* path, int64_t* with_templates, int64_t* with_accesses,
                   int64_t* with_instances, int64_t* status, uint64_t path_len) RP_NOEXCEPT;
/* rp_close */
RP_API void RPCLOS(void) RP_NOEXCEPT;
/* rp_new */
RP_API void RPNEW(const char* instance_name, const char* template_name, rp_object** root,
                  int64_t* status, uint64_t instance_len, uint64_t template_len) RP_NOEXCEPT;
/* rp_find */
RP_API void RPFIND(const char* instance_name, rp_object** root, int64_t* status,
                   uint64_t instance_len) RP_NOEXCEPT;
/* rp_delete */
RP_API void RPDELE(const char* instance_name, int64_t* status, uint64_t instance_len) RP_NOEXCEPT;
/* rp_allocate */
RP_API void RPALLO(const char* instance_name, const char* object_name, rp_object** parent,
                   rp_object** new_object, int64_t* status, uint64_t instance_len,
                   uint64_t object_len) RP_NOEXCEPT;
/* rp_query */
RP_API void RPQERY(const char* instance_name, const char* object_name, rp_object** parent,
                   int64_t* capacity, rp_object** objects, int64_t* n_objects, int64_t* status,
                   uint64_t instance_len, uint64_t object_len) RP_NOEXCEPT;
/* rp_putdata */
RP_API void RPPUTD(const char* instance_name, const char* access_name, int64_t* n_ints,
                   int64_t* ints, int64_t* n_int_counts, int64_t* int_counts, int64_t* n_reals,
                   double* reals, int64_t* n_real_counts, int64_t* real_counts, int64_t* n_chars,
                   char* chars, int64_t* n_char_counts, int64_t* char_counts, int64_t* status,
                   uint64_t instance_len, uint64_t access_len, uint64_t chars_len) RP_NOEXCEPT;
/* rp_getdata */
RP_API void RPGETD(const char* instance_name, const char* access_name, int64_t* n_ints,
                   int64_t* ints, int64_t* n_int_counts, int64_t* int_counts, int64_t* n_reals,
                   double* reals, int64_t* n_real_counts, int64_t* real_counts, int64_t* n_chars,
                   char* chars, int64_t* n_char_counts, int64_t* char_counts, int64_t* status,
                   uint64_t instance_len, uint64_t access_len, uint64_t chars_len) RP_NOEXCEPT;
/* rp_getsize */
RP_API void RPGETS(const char* instance_name, const char* access_name, int64_t* n_ints,
                   int64_t* n_int_counts, int64_t* n_reals, int64_t* n_real_counts,
                   int64_t* n_chars, int64_t* n_char_counts, int64_t* status, uint64_t instance_len,
                   uint64_t access_len) RP_NOEXCEPT;
/* rp_save */
RP_API void RPSAVE(const char* file, const char* instance_name, int64_t* status, uint64_t file_len,
                   uint64_t instance_len) RP_NOEXCEPT;
/* rp_restore */
RP_API void RPREST(const char* variable, const char* file, int64_t* status, uint64_t variable_len,
                   uint64_t file_len) RP_NOEXCEPT;
/* rp_lock */
RP_API void RPLOCK(void) RP_NOEXCEPT;
/* rp_unlock */
RP_API void RPUNLK(void) RP_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* REPOSIT_INT_H */
