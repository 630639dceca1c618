// SPDX-License-Identifier: Apache-2.0
// The Fortran-callable entry points: each converts its arguments, runs one operation and
// releases what it made. Also the lower-case names under which gfortran calls them.
#include "core/call_guard.h"
#include "core/portability.h"
#include "fortran/arguments.h"
#include "reposit_int/reposit_int.h"

namespace {

using rp::fortran::all_made;
using rp::fortran::array_count;
using rp::fortran::int_array_arg;
using rp::fortran::int_result;
using rp::fortran::low_word;
using rp::fortran::string_arg;

// Carries each Fortran call over to one rp_ routine, with strings that arrive without a NUL and
// their lengths passed by value behind the declared arguments. An entry point usually opens a
// call_guard, then goes through with_string, with_strings or transfer, or makes the same wrappers
// itself when it has more results to hand back. The order is fixed: make the wrappers, check them
// with all_made, run the operation. No code follows the operation, so releasing and copying back
// are left to the wrappers as they go out of scope, in reverse order of their making.
enum class direction { store, retrieve };

// RPPUTD and RPGETD: the eighteen Fortran arguments become the fifteen of the operation.
// Storing narrows the integer arrays; retrieving hands the operation scratch arrays and
// copies them back, together with the characters.
template <class Operation>
void transfer(Operation operation, direction way, const char* instance_name,
              const char* access_name, int64_t* n_ints, int64_t* ints, int64_t* n_int_counts,
              int64_t* int_counts, int64_t* n_reals, double* reals, int64_t* n_real_counts,
              int64_t* real_counts, int64_t* n_chars, char* chars, int64_t* n_char_counts,
              int64_t* char_counts, int64_t* status, uint64_t instance_len, uint64_t access_len,
              uint64_t chars_len) noexcept {
    // Decides three things below: whether characters are written back, whether integer arrays are
    // scratch or narrowed copies, and whether copy_back can be true at all.
    const bool retrieving = way == direction::retrieve;
    const string_arg instance(instance_name, instance_len);
    const string_arg access(access_name, access_len);
    const string_arg characters(
        chars, chars_len, retrieving ? string_arg::write_back::yes : string_arg::write_back::no);
    // Serves only the copy_back test; the operation gets its integer count from ints32. The real
    // and character counts found here are passed on as they are.
    const int n_ints_in = array_count(n_ints, ints);
    const int n_reals_in = array_count(n_reals, reals);
    const int n_chars_in = characters.bounded(n_chars);
    // Asked for no values, retrieval writes nothing at all: the caller's count arrays must
    // then keep what they hold rather than receive scratch entries nobody wrote.
    const bool copy_back = retrieving && (n_ints_in > 0 || n_reals_in > 0 || n_chars_in > 0);
    // One choice for all four integer arrays of a call. Retrieving with 0 ints, 0 reals and 0
    // characters but 3 integer counts gives scratch arrays with copy_back false, so the caller's 3
    // entries stay; with 1 real asked for, copy_back is true for every one of them.
    auto integers = [&](const int64_t* count, int64_t* array) {
        return retrieving ? int_array_arg::scratch(count, array, copy_back)
                          : int_array_arg::narrowed(count, array);
    };
    // Made last-first, so that they are released first-first: ints, then the count arrays.
    const int_array_arg char_counts32 = integers(n_char_counts, char_counts);
    const int_array_arg real_counts32 = integers(n_real_counts, real_counts);
    const int_array_arg int_counts32 = integers(n_int_counts, int_counts);
    const int_array_arg ints32 = integers(n_ints, ints);
    // Made last and therefore destroyed first, before any of the arrays and strings above.
    int_result status_out(status);
    // Every wrapper made above must be listed here, or the operation could run on one that was not
    // made. The status goes in too, since after a failure the operation is not there to set it.
    if (!all_made(status_out, instance, access, characters, char_counts32, real_counts32,
                  int_counts32, ints32))
        return;
    // The three string lengths have done their work and drop out, which takes eighteen arguments
    // to fifteen. The reals go straight to the caller's array, as a double needs no conversion, so
    // the operation works on that memory directly.
    operation(instance.get(), access.get(), ints32.count(), ints32.get(), int_counts32.count(),
              int_counts32.get(), n_reals_in, reals, real_counts32.count(), real_counts32.get(),
              n_chars_in, characters.get(), char_counts32.count(), char_counts32.get(),
              status_out.get());
}

// The entry points whose operation takes one or two strings, then arguments passed on as they
// are, then the status: the strings become NUL-terminated copies, the status a 32-bit result,
// and the operation runs only when every copy was made.
template <class Operation, class... Passed>
void with_string(Operation operation, const char* chars, uint64_t length, int64_t* status,
                 Passed... passed) noexcept {
    const string_arg copy(chars, length);
    // Declared after the copy, so it is destroyed while the copy still exists.
    int_result status_out(status);
    if (!all_made(status_out, copy))
        return;
    // The passed arguments were evaluated by the entry point, before the string was copied, and
    // land between the string and the status.
    operation(copy.get(), passed..., status_out.get());
}

// The status stands before the pack because a deduced pack must come last; the operation still
// receives it as its final argument.
template <class Operation, class... Passed>
void with_strings(Operation operation, const char* first, uint64_t first_len, const char* second,
                  uint64_t second_len, int64_t* status, Passed... passed) noexcept {
    const string_arg first_copy(first, first_len);
    const string_arg second_copy(second, second_len);
    int_result status_out(status);
    // If just one of the two copies was made, the return still destroys both wrappers.
    if (!all_made(status_out, first_copy, second_copy))
        return;
    operation(first_copy.get(), second_copy.get(), passed..., status_out.get());
}

} // namespace

extern "C" {

void RPINIT(const char* path, int64_t* status, uint64_t path_len) noexcept {
    // Held in the entry point rather than in the helper, so that it outlives the helper's wrappers
    // and covers their release as well.
    const rp::call_guard call;
    with_string(rp_initialize, path, path_len, status);
}

void RPREAD(const char* variable, const char* file, int64_t* status, uint64_t variable_len,
            uint64_t file_len) noexcept {
    const rp::call_guard call;
    // The lengths arrive together at the end, in the order of their strings; here each one joins
    // its own string. Swapping them would still compile, as both are uint64_t.
    with_strings(rp_read, variable, variable_len, file, file_len, status);
}

void RPDUMP(const char* path, int64_t* with_templates, int64_t* with_accesses,
            int64_t* with_instances, int64_t* status, uint64_t path_len) noexcept {
    const rp::call_guard call;
    // The three flags come by address and are turned into values here, before the path is copied.
    // Their order must match that of rp_dump, since the compiler cannot tell them apart.
    with_string(rp_dump, path, path_len, status, low_word(with_templates), low_word(with_accesses),
                low_word(with_instances));
}

void RPCLOS(void) noexcept {
    const rp::call_guard call;
    rp_close();
}

void RPNEW(const char* instance_name, const char* template_name, rp_object** root, int64_t* status,
           uint64_t instance_len, uint64_t template_len) noexcept {
    const rp::call_guard call;
    with_strings(rp_new, instance_name, instance_len, template_name, template_len, status, root);
}

void RPFIND(const char* instance_name, rp_object** root, int64_t* status,
            uint64_t instance_len) noexcept {
    const rp::call_guard call;
    with_string(rp_find, instance_name, instance_len, status, root);
}

void RPDELE(const char* instance_name, int64_t* status, uint64_t instance_len) noexcept {
    const rp::call_guard call;
    with_string(rp_delete, instance_name, instance_len, status);
}

void RPALLO(const char* instance_name, const char* object_name, rp_object** parent,
            rp_object** new_object, int64_t* status, uint64_t instance_len,
            uint64_t object_len) noexcept {
    const rp::call_guard call;
    // Parent and new_object have the same type, so only their order tells rp_allocate which is
    // which.
    with_strings(rp_allocate, instance_name, instance_len, object_name, object_len, status, parent,
                 new_object);
}

void RPQERY(const char* instance_name, const char* object_name, rp_object** parent,
            int64_t* capacity, rp_object** objects, int64_t* n_objects, int64_t* status,
            uint64_t instance_len, uint64_t object_len) noexcept {
    // Written out instead of using with_strings, because the number of objects is a second integer
    // result and needs its own int_result.
    const rp::call_guard call;
    const string_arg instance(instance_name, instance_len);
    const string_arg object(object_name, object_len);
    int_result n_objects_out(n_objects);
    int_result status_out(status);
    if (!all_made(status_out, instance, object))
        return;
    // The capacity is only read, so its value is passed; the object pointers go directly into the
    // caller's array.
    rp_query(instance.get(), object.get(), parent, low_word(capacity), objects, n_objects_out.get(),
             status_out.get());
}

void RPPUTD(const char* instance_name, const char* access_name, int64_t* n_ints, int64_t* ints,
            int64_t* n_int_counts, int64_t* int_counts, int64_t* n_reals, double* reals,
            int64_t* n_real_counts, int64_t* real_counts, int64_t* n_chars, char* chars,
            int64_t* n_char_counts, int64_t* char_counts, int64_t* status, uint64_t instance_len,
            uint64_t access_len, uint64_t chars_len) noexcept {
    const rp::call_guard call;
    // The direction must agree with the operation: with retrieve here, rp_putdata would be given
    // scratch arrays instead of the caller's integers.
    transfer(rp_putdata, direction::store, instance_name, access_name, n_ints, ints, n_int_counts,
             int_counts, n_reals, reals, n_real_counts, real_counts, n_chars, chars, n_char_counts,
             char_counts, status, instance_len, access_len, chars_len);
}

void RPGETD(const char* instance_name, const char* access_name, int64_t* n_ints, int64_t* ints,
            int64_t* n_int_counts, int64_t* int_counts, int64_t* n_reals, double* reals,
            int64_t* n_real_counts, int64_t* real_counts, int64_t* n_chars, char* chars,
            int64_t* n_char_counts, int64_t* char_counts, int64_t* status, uint64_t instance_len,
            uint64_t access_len, uint64_t chars_len) noexcept {
    const rp::call_guard call;
    transfer(rp_getdata, direction::retrieve, instance_name, access_name, n_ints, ints,
             n_int_counts, int_counts, n_reals, reals, n_real_counts, real_counts, n_chars, chars,
             n_char_counts, char_counts, status, instance_len, access_len, chars_len);
}

// The status is cleared here because the size count sets it only when it fails.
void RPGETS(const char* instance_name, const char* access_name, int64_t* n_ints,
            int64_t* n_int_counts, int64_t* n_reals, int64_t* n_real_counts, int64_t* n_chars,
            int64_t* n_char_counts, int64_t* status, uint64_t instance_len,
            uint64_t access_len) noexcept {
    const rp::call_guard call;
    const string_arg instance(instance_name, instance_len);
    const string_arg access(access_name, access_len);
    // Six sizes and the status make seven integer results, each with a 32-bit place of its own for
    // rp_getsize to fill.
    int_result ints_out(n_ints);
    int_result int_counts_out(n_int_counts);
    int_result reals_out(n_reals);
    int_result real_counts_out(n_real_counts);
    int_result chars_out(n_chars);
    int_result char_counts_out(n_char_counts);
    int_result status_out(status);
    if (!all_made(status_out, instance, access))
        return;
    rp_getsize(instance.get(), access.get(), ints_out.get(), int_counts_out.get(), reals_out.get(),
               real_counts_out.get(), chars_out.get(), char_counts_out.get(), status_out.get());
}

void RPSAVE(const char* file, const char* instance_name, int64_t* status, uint64_t file_len,
            uint64_t instance_len) noexcept {
    const rp::call_guard call;
    // The file comes first and the instance second, unlike the entry points that start with the
    // instance name.
    with_strings(rp_save, file, file_len, instance_name, instance_len, status);
}

void RPREST(const char* variable, const char* file, int64_t* status, uint64_t variable_len,
            uint64_t file_len) noexcept {
    const rp::call_guard call;
    with_strings(rp_restore, variable, variable_len, file, file_len, status);
}

// CALL RPLOCK() and CALL RPUNLK() hold the lock as rp_lock and rp_unlock do.
void RPLOCK(void) noexcept {
    // No call_guard here: it would end with this call, while the lock has to stay held after the
    // return.
    rp_lock();
}

void RPUNLK(void) noexcept {
    rp_unlock();
}

// gfortran calls CALL RPINIT(...) as rpinit_: every entry point under that name as well,
// the same function, exported like the original.
RP_API decltype(RPINIT) rpinit_ RP_ALIAS("RPINIT");
// The decltype keeps the signature in step with RPREAD, but the quoted name is plain text:
// renaming an entry point means changing both, and a new one needs its own line here.
RP_API decltype(RPREAD) rpread_ RP_ALIAS("RPREAD");
RP_API decltype(RPDUMP) rpdump_ RP_ALIAS("RPDUMP");
RP_API decltype(RPCLOS) rpclos_ RP_ALIAS("RPCLOS");
RP_API decltype(RPNEW) rpnew_ RP_ALIAS("RPNEW");
RP_API decltype(RPFIND) rpfind_ RP_ALIAS("RPFIND");
RP_API decltype(RPDELE) rpdele_ RP_ALIAS("RPDELE");
RP_API decltype(RPALLO) rpallo_ RP_ALIAS("RPALLO");
RP_API decltype(RPQERY) rpqery_ RP_ALIAS("RPQERY");
RP_API decltype(RPPUTD) rpputd_ RP_ALIAS("RPPUTD");
RP_API decltype(RPGETD) rpgetd_ RP_ALIAS("RPGETD");
RP_API decltype(RPGETS) rpgets_ RP_ALIAS("RPGETS");
RP_API decltype(RPSAVE) rpsave_ RP_ALIAS("RPSAVE");
RP_API decltype(RPREST) rprest_ RP_ALIAS("RPREST");
RP_API decltype(RPLOCK) rplock_ RP_ALIAS("RPLOCK");
RP_API decltype(RPUNLK) rpunlk_ RP_ALIAS("RPUNLK");

} // extern "C"
