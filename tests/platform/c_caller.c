/* A C caller of the shared library: it reads a definition file, builds an instance at run
 * time, stores values of every type through an access and reads them back. Exit status 0
 * when everything comes back as stored and the message file stays empty. */
#include "reposit_int/reposit_int.h"

#include <stdio.h>
#include <string.h>

#define COUNT(array) ((int)(sizeof(array) / sizeof((array)[0])))

static int failures = 0;

static void check(int ok, const char* what) {
    if (!ok) {
        fputs(what, stdout);
        fputs(" failed\n", stdout);
        ++failures;
    }
}

static void check_status(int status, const char* what) {
    check(status == 0, what);
}

static int message_file_is_empty(const char* path) {
    FILE* file = fopen(path, "rb");
    int empty = file != NULL && fgetc(file) == EOF;
    if (file)
        fclose(file);
    return empty;
}

int main(int argc, char** argv) {
    /* Walk order: Site (name, id), then each Sensor (gain, channels, samples). */
    const int ints[] = {42, 1, 2, 3, -7, 2147483647};
    const int int_counts[] = {3, 2};
    const double reals[] = {0.5, 1.25, -2.5, 1.0e-300, 6.02e23};
    const int real_counts[] = {2, 1};
    const char chars[] = "North site";
    const int char_counts[] = {10};

    int got_ints[COUNT(ints)], got_int_counts[COUNT(int_counts)];
    double got_reals[COUNT(reals)];
    int got_real_counts[COUNT(real_counts)];
    char got_chars[sizeof chars - 1];
    int got_char_counts[COUNT(char_counts)];
    int sizes[6] = {-1, -1, -1, -1, -1, -1};
    int status = -1;
    rp_object* root = NULL;
    rp_object* sensor = NULL;
    const char* messages = argc > 1 ? argv[1] : "c_caller_messages.txt";

    rp_initialize(messages, &status);
    check_status(status, "rp_initialize");
    rp_read("RP_PLATFORM_DATA", "station.def", &status);
    check_status(status, "rp_read station.def");
    rp_new("North", "Station", &root, &status);
    check_status(status, "rp_new North");
    for (int i = 0; i < 2; ++i) {
        rp_allocate("North", "Sensor", &root, &sensor, &status);
        check_status(status, "rp_allocate Sensor");
    }

    rp_putdata("North", "Everything", COUNT(ints), ints, COUNT(int_counts), int_counts,
               COUNT(reals), reals, COUNT(real_counts), real_counts, (int)sizeof chars - 1, chars,
               COUNT(char_counts), char_counts, &status);
    check_status(status, "rp_putdata");

    rp_getsize("North", "Everything", &sizes[0], &sizes[1], &sizes[2], &sizes[3], &sizes[4],
               &sizes[5], &status);
    check_status(status, "rp_getsize");
    check(sizes[0] == COUNT(ints) && sizes[1] == COUNT(int_counts) && sizes[2] == COUNT(reals) &&
              sizes[3] == COUNT(real_counts) && sizes[4] == (int)sizeof chars - 1 &&
              sizes[5] == COUNT(char_counts),
          "rp_getsize sizes");

    rp_getdata("North", "Everything", COUNT(got_ints), got_ints, COUNT(got_int_counts),
               got_int_counts, COUNT(got_reals), got_reals, COUNT(got_real_counts), got_real_counts,
               (int)sizeof got_chars, got_chars, COUNT(got_char_counts), got_char_counts, &status);
    check_status(status, "rp_getdata");
    check(memcmp(got_ints, ints, sizeof ints) == 0, "integers");
    check(memcmp(got_int_counts, int_counts, sizeof int_counts) == 0, "integer counts");
    check(memcmp(got_reals, reals, sizeof reals) == 0, "reals, bit for bit");
    check(memcmp(got_real_counts, real_counts, sizeof real_counts) == 0, "real counts");
    check(memcmp(got_chars, chars, sizeof got_chars) == 0, "characters");
    check(memcmp(got_char_counts, char_counts, sizeof char_counts) == 0, "character counts");

    rp_close();
    check(message_file_is_empty(messages), "the message file holds no message");
    if (failures == 0)
        puts("every value came back as stored");
    return failures == 0 ? 0 : 1;
}
