/* SPDX-License-Identifier: Apache-2.0 */
/* The station of station.def that the C callers fill and read back. */
#include "station_sequence.h"

#include "reposit_int/reposit_int.h"

#include <stddef.h>

/* The arrays hold one flat list of values per type, and the functions store them through an
   access, read them back into fresh buffers and compare the two byte by byte. Each result goes to
   the caller's check function and the sequence continues after a failure. The integers are the id
   42, then the channels of the first sensor (1, 2, 3) and of the second (-7 and the largest 32-bit
   int). */
const int station_ints[station_n_ints] = {42, 1, 2, 3, -7, 2147483647};
/* Lengths of the two channel lists: 1 + 3 + 2 gives the six integers. */
const int station_int_counts[station_n_int_counts] = {3, 2};
/* Gain 0.5 with samples 1.25 and -2.5, then gain 1.0e-300 with the one sample 6.02e23; the counts
   below are the sample lengths. */
const double station_reals[station_n_reals] = {0.5, 1.25, -2.5, 1.0e-300, 6.02e23};
const int station_real_counts[station_n_real_counts] = {2, 1};
/* No terminating zero: the count of 10 gives the length. */
const char station_chars[station_n_chars] = {'N', 'o', 'r', 't', 'h', ' ', 's', 'i', 't', 'e'};
const int station_char_counts[station_n_char_counts] = {10};

/* Stricter than == for reals, which would accept 0.0 for -0.0. */
static int same_bytes(const void* a, const void* b, size_t size) {
    const unsigned char* x = a;
    const unsigned char* y = b;
    for (size_t i = 0; i < size; ++i)
        if (x[i] != y[i])
            return 0;
    return 1;
}

static void check_values_read_back(station_check check) {
    int ints[station_n_ints], int_counts[station_n_int_counts];
    double reals[station_n_reals];
    int real_counts[station_n_real_counts];
    char chars[station_n_chars];
    int char_counts[station_n_char_counts];
    int status = -1;

    rp_getdata("North", "Everything", station_n_ints, ints, station_n_int_counts, int_counts,
               station_n_reals, reals, station_n_real_counts, real_counts, station_n_chars, chars,
               station_n_char_counts, char_counts, &status);
    check(status == 0, "rp_getdata");
    check(same_bytes(ints, station_ints, sizeof ints), "integers");
    check(same_bytes(int_counts, station_int_counts, sizeof int_counts), "integer counts");
    check(same_bytes(reals, station_reals, sizeof reals), "reals, bit for bit");
    check(same_bytes(real_counts, station_real_counts, sizeof real_counts), "real counts");
    check(same_bytes(chars, station_chars, sizeof chars), "characters");
    check(same_bytes(char_counts, station_char_counts, sizeof char_counts), "character counts");
}

void station_sequence(const char* directory_variable, station_check check) {
    rp_object *root = NULL, *sensor = NULL, *found = NULL;
    rp_object* sensors[4];
    /* Starting at -1, a size that is never set fails its check. */
    int sizes[6] = {-1, -1, -1, -1, -1, -1};
    int status = -1, n_objects = -1;

    rp_read(directory_variable, "station.def", &status);
    check(status == 0, "rp_read station.def");
    rp_new("North", "Station", &root, &status);
    check(status == 0 && root != NULL, "rp_new North");
    /* The stored values are laid out for exactly two sensors. Afterwards the variable holds the
       second one, which the query below expects in second place. */
    for (int i = 0; i < 2; ++i) {
        rp_allocate("North", "Sensor", &root, &sensor, &status);
        check(status == 0, "rp_allocate Sensor");
    }

    rp_putdata("North", "Everything", station_n_ints, station_ints, station_n_int_counts,
               station_int_counts, station_n_reals, station_reals, station_n_real_counts,
               station_real_counts, station_n_chars, station_chars, station_n_char_counts,
               station_char_counts, &status);
    check(status == 0, "rp_putdata");
    rp_getsize("North", "Everything", &sizes[0], &sizes[1], &sizes[2], &sizes[3], &sizes[4],
               &sizes[5], &status);
    check(status == 0, "rp_getsize");
    check(sizes[0] == station_n_ints && sizes[1] == station_n_int_counts &&
              sizes[2] == station_n_reals && sizes[3] == station_n_real_counts &&
              sizes[4] == station_n_chars && sizes[5] == station_n_char_counts,
          "rp_getsize sizes");
    check_values_read_back(check);

    /* Room for four leaves a slot behind the two sensors for the end marker -1. */
    rp_query("North", "Sensor", &root, 4, sensors, &n_objects, &status);
    check(status == 0 && n_objects == 2 && sensors[1] == sensor && sensors[2] == (rp_object*)-1,
          "rp_query");
    rp_find("north", &found, &status);
    check(status == 0 && found == root, "rp_find in another letter case");
}
