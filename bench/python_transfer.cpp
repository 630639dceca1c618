// SPDX-License-Identifier: Apache-2.0
// The C side of the Python benchmark: the calls that repo.put, repo.get and a bulk allocate make,
// looped in C over caller arrays kept from call to call, timed in the same process.
#include "reposit_int/reposit_int.h"

#include <chrono>
#include <cstddef>
#include <vector>

// The two entry points the script loads by name.
#if defined(_WIN32)
#define RP_BENCH_EXPORT __declspec(dllexport)
#else
#define RP_BENCH_EXPORT __attribute__((visibility("default")))
#endif

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

} // namespace

extern "C" {

// Seconds per rp_putdata of `n_ints` integers and `n_reals` reals and the rp_getsize that checks
// their lengths, as repo.put makes them, over `repeats` calls.
RP_BENCH_EXPORT double rp_bench_put(const char* instance, const char* access, const int* ints,
                                    int n_ints, const double* reals, int n_reals, int repeats) {
    int n[6] = {}, status = 0;
    const clock_type::time_point start = clock_type::now();
    for (int i = 0; i < repeats && status == 0; ++i) {
        rp_putdata(instance, access, n_ints, ints, 0, nullptr, n_reals, reals, 0, nullptr, 0,
                   nullptr, 0, nullptr, &status);
        rp_getsize(instance, access, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &status);
    }
    return status == 0 ? seconds_since(start) / repeats : -1.0;
}

// Seconds per rp_getsize and rp_getdata into arrays of those sizes, over `repeats` calls.
RP_BENCH_EXPORT double rp_bench_get(const char* instance, const char* access, int repeats) {
    int n[6] = {}, status = 0;
    rp_getsize(instance, access, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &status);
    std::vector<int> ints(n[0]), int_counts(n[1]), real_counts(n[3]), char_counts(n[5]);
    std::vector<double> reals(n[2]);
    std::vector<char> chars(n[4]);
    const clock_type::time_point start = clock_type::now();
    for (int i = 0; i < repeats && status == 0; ++i) {
        rp_getsize(instance, access, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &status);
        rp_getdata(instance, access, n[0], ints.data(), n[1], int_counts.data(), n[2], reals.data(),
                   n[3], real_counts.data(), n[4], chars.data(), n[5], char_counts.data(), &status);
    }
    return status == 0 ? seconds_since(start) / repeats : -1.0;
}

// Seconds per object for `count` rp_allocate calls that add objects of `kind` under `parent`,
// the handles kept in an array as the package keeps them; -1 when a call fails.
RP_BENCH_EXPORT double rp_bench_allocate(const char* instance, const char* kind, rp_object* parent,
                                         int count) {
    std::vector<rp_object*> made(static_cast<std::size_t>(count > 0 ? count : 0));
    int status = 0;
    const clock_type::time_point start = clock_type::now();
    for (rp_object*& object : made) {
        rp_allocate(instance, kind, &parent, &object, &status);
        if (status != 0)
            return -1.0;
    }
    return made.empty() ? 0.0 : seconds_since(start) / static_cast<double>(made.size());
}

} // extern "C"
