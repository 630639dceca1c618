/* SPDX-License-Identifier: Apache-2.0 */
/* An engine that ends by returning from main: it registers rp_close with atexit before its
 * first call into the library ("before"), after building the repository ("after"), or not at
 * all ("never"). Each way the process must end cleanly, under the sanitizers too. */
#include "reposit_int/reposit_int.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void close_repository(void) {
    rp_close();
}

static int build(const char* messages) {
    int status = -1;
    rp_object* root = NULL;
    rp_object* sensor = NULL;
    rp_initialize(messages, &status);
    if (status != 0)
        return 0;
    rp_read("RP_PLATFORM_DATA", "station.def", &status);
    if (status != 0)
        return 0;
    rp_new("North", "Station", &root, &status);
    for (int i = 0; status == 0 && i < 3; ++i)
        rp_allocate("North", "Sensor", &root, &sensor, &status);
    return status == 0;
}

int main(int argc, char** argv) {
    const char* when = argc > 1 ? argv[1] : "";
    const char* messages = argc > 2 ? argv[2] : "exit_close_messages.txt";
    if (strcmp(when, "before") == 0)
        atexit(close_repository);
    if (!build(messages)) {
        puts("the repository could not be built");
        return 1;
    }
    if (strcmp(when, "after") == 0)
        atexit(close_repository);
    puts("repository built");
    return 0;
}
