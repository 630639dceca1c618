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
 * as numbered messages to the message file opened by rp_initialize.
 *
 * The library is single-threaded: callers must not enter it from two threads at once. */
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

/* Lifecycle. */
RP_API void rp_initialize(const char* message_file_name, int* status) RP_NOEXCEPT;
RP_API void rp_close(void) RP_NOEXCEPT;

/* Definition files and the dump. */
RP_API void rp_read(const char* directory_variable, const char* definition_file,
                    int* status) RP_NOEXCEPT;
RP_API void rp_dump(const char* dump_path, int with_templates, int with_accesses,
                    int with_instances, int* status) RP_NOEXCEPT;

/* Instances. */
RP_API void rp_new(const char* instance_name, const char* template_name, rp_object** root,
                   int* status) RP_NOEXCEPT;
RP_API void rp_find(const char* instance_name, rp_object** root, int* status) RP_NOEXCEPT;
RP_API void rp_delete(const char* instance_name, int* status) RP_NOEXCEPT;
RP_API void rp_allocate(const char* instance_name, const char* object_name, rp_object** parent,
                        rp_object** new_object, int* status) RP_NOEXCEPT;
RP_API void rp_query(const char* instance_name, const char* object_name, rp_object** parent,
                     int capacity, rp_object** objects, int* n_objects, int* status) RP_NOEXCEPT;

/* Data transfer through an access. */
RP_API void rp_putdata(const char* instance_name, const char* access_name, int n_ints,
                       const int* ints, int n_int_counts, const int* int_counts, int n_reals,
                       const double* reals, int n_real_counts, const int* real_counts, int n_chars,
                       const char* chars, int n_char_counts, const int* char_counts,
                       int* status) RP_NOEXCEPT;
RP_API void rp_getdata(const char* instance_name, const char* access_name, int n_ints, int* ints,
                       int n_int_counts, int* int_counts, int n_reals, double* reals,
                       int n_real_counts, int* real_counts, int n_chars, char* chars,
                       int n_char_counts, int* char_counts, int* status) RP_NOEXCEPT;
RP_API void rp_getsize(const char* instance_name, const char* access_name, int* n_ints,
                       int* n_int_counts, int* n_reals, int* n_real_counts, int* n_chars,
                       int* n_char_counts, int* status) RP_NOEXCEPT;

/* Conversion routines for callers that convert Fortran arguments themselves. */
RP_API char* rp_makestring(const char* chars, uint64_t length) RP_NOEXCEPT;
RP_API int32_t* CloneToInt(uint64_t count, int64_t* array, int32_t copy) RP_NOEXCEPT;
RP_API void FreeIntClone(uint64_t count, int64_t* array, int32_t* clone, int32_t copy) RP_NOEXCEPT;

/* Fortran-callable entry points. */
RP_API void RPINIT(const char* path, int64_t* status, uint64_t path_len) RP_NOEXCEPT;
RP_API void RPREAD(const char* variable, const char* file, int64_t* status, uint64_t variable_len,
                   uint64_t file_len) RP_NOEXCEPT;
RP_API void RPDUMP(const char* path, int64_t* with_templates, int64_t* with_accesses,
                   int64_t* with_instances, int64_t* status, uint64_t path_len) RP_NOEXCEPT;
RP_API void RPCLOS(void) RP_NOEXCEPT;
RP_API void RPNEW(const char* instance_name, const char* template_name, rp_object** root,
                  int64_t* status, uint64_t instance_len, uint64_t template_len) RP_NOEXCEPT;
RP_API void RPFIND(const char* instance_name, rp_object** root, int64_t* status,
                   uint64_t instance_len) RP_NOEXCEPT;
RP_API void RPDELE(const char* instance_name, int64_t* status, uint64_t instance_len) RP_NOEXCEPT;
RP_API void RPALLO(const char* instance_name, const char* object_name, rp_object** parent,
                   rp_object** new_object, int64_t* status, uint64_t instance_len,
                   uint64_t object_len) RP_NOEXCEPT;
RP_API void RPQERY(const char* instance_name, const char* object_name, rp_object** parent,
                   int64_t* capacity, rp_object** objects, int64_t* n_objects, int64_t* status,
                   uint64_t instance_len, uint64_t object_len) RP_NOEXCEPT;
RP_API void RPPUTD(const char* instance_name, const char* access_name, int64_t* n_ints,
                   int64_t* ints, int64_t* n_int_counts, int64_t* int_counts, int64_t* n_reals,
                   double* reals, int64_t* n_real_counts, int64_t* real_counts, int64_t* n_chars,
                   char* chars, int64_t* n_char_counts, int64_t* char_counts, int64_t* status,
                   uint64_t instance_len, uint64_t access_len, uint64_t chars_len) RP_NOEXCEPT;
RP_API void RPGETD(const char* instance_name, const char* access_name, int64_t* n_ints,
                   int64_t* ints, int64_t* n_int_counts, int64_t* int_counts, int64_t* n_reals,
                   double* reals, int64_t* n_real_counts, int64_t* real_counts, int64_t* n_chars,
                   char* chars, int64_t* n_char_counts, int64_t* char_counts, int64_t* status,
                   uint64_t instance_len, uint64_t access_len, uint64_t chars_len) RP_NOEXCEPT;
RP_API void RPGETS(const char* instance_name, const char* access_name, int64_t* n_ints,
                   int64_t* n_int_counts, int64_t* n_reals, int64_t* n_real_counts,
                   int64_t* n_chars, int64_t* n_char_counts, int64_t* status, uint64_t instance_len,
                   uint64_t access_len) RP_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* REPOSIT_INT_H */
