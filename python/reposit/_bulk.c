/* SPDX-License-Identifier: Apache-2.0 */
/* The package's one piece of C: rp_allocate called in a loop, through the address of the
 * entry point of the repository's own copy of the library, so that making many objects costs
 * what it costs in C, where one ctypes call per object costs four times the call itself. */
#if defined(_WIN32)
#define REPOSIT_BULK_EXPORT __declspec(dllexport)
#else
#define REPOSIT_BULK_EXPORT __attribute__((visibility("default")))
#endif

typedef struct rp_object rp_object;
typedef void (*rp_allocate_function)(const char* instance_name, const char* object_name,
                                     rp_object** parent, rp_object** new_object, int* status);

/* Makes up to `count` objects of `kind` under `parent`, their handles into made[0..count-1],
 * and stops at the first call that fails, whose status it leaves in *status. Gives how many
 * were made. */
REPOSIT_BULK_EXPORT int reposit_allocate_many(rp_allocate_function allocate,
                                              const char* instance_name, const char* kind,
                                              rp_object* parent, int count, rp_object** made,
                                              int* status) {
    int n = 0;
    *status = 0;
    for (; n < count; ++n) {
        rp_object* parent_handle = parent;
        allocate(instance_name, kind, &parent_handle, &made[n], status);
        if (*status != 0)
            break;
    }
    return n;
}
