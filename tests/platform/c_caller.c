/* SPDX-License-Identifier: Apache-2.0 */
/* A C caller of the shared library: it reads a definition file, builds an instance at run
 * time, stores values of every type through an access and reads them back. Exit status 0
 * when everything comes back as stored and the message file stays empty. */
#include "reposit_int/reposit_int.h"
#include "station_sequence.h"

#include <stdio.h>

static int failures = 0;

static void check(int ok, const char* what) {
    if (!ok) {
        fputs(what, stdout);
        fputs(" failed\n", stdout);
        ++failures;
    }
}

static int message_file_is_empty(const char* path) {
    FILE* file = fopen(path, "rb");
    int empty = file != NULL && fgetc(file) == EOF;
    if (file)
        fclose(file);
    return empty;
}

int main(int argc, char** argv) {
    int status = -1;
    const char* messages = argc > 1 ? argv[1] : "c_caller_messages.txt";

    rp_initialize(messages, &status);
    check(status == 0, "rp_initialize");
    station_sequence("RP_PLATFORM_DATA", check);
    rp_close();
    check(message_file_is_empty(messages), "the message file holds no message");
    if (failures == 0)
        puts("every value came back as stored");
    return failures == 0 ? 0 : 1;
}
