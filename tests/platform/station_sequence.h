/* SPDX-License-Identifier: Apache-2.0 */
/* The station of station.def that the C callers fill and read back: the values they store
 * through the access Everything, and the whole C sequence around them. Plain C with no C
 * runtime header, so that callers built for any runtime share it. */
#ifndef STATION_SEQUENCE_H
#define STATION_SEQUENCE_H

/* In the walk order of Everything: Site (name, id), then each of two Sensors (gain, channels,
 * samples). */
enum {
    station_n_ints = 6,
    station_n_int_counts = 2,
    station_n_reals = 5,
    station_n_real_counts = 2,
    station_n_chars = 10,
    station_n_char_counts = 1
};
extern const int station_ints[station_n_ints];
extern const int station_int_counts[station_n_int_counts];
extern const double station_reals[station_n_reals];
extern const int station_real_counts[station_n_real_counts];
extern const char station_chars[station_n_chars];
extern const int station_char_counts[station_n_char_counts];

/* Reports one check: `ok` false is a failure, named by `what`. */
typedef void (*station_check)(int ok, const char* what);

/* Between rp_initialize and rp_close: reads station.def from the directory that
 * `directory_variable` names, creates the instance North with two sensors, stores every
 * value, checks the sizes and every value read back, then lists the sensors with rp_query and
 * finds the root by its name in another letter case. Writes no message when all is well. */
void station_sequence(const char* directory_variable, station_check check);

#endif
