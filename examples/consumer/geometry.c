/* SPDX-License-Identifier: Apache-2.0 */
/* A whole C program on the installed library: reads the engine model, makes an engine of one
 * cylinder, stores its geometry through an access, reads it back and dumps the repository.
 * Run it in the folder that holds engine.def (its build folder has a copy), or with
 * REPOSIT_EXAMPLES set to that folder. */
#include <reposit_int/reposit_int.h>

#include <stdio.h>

static int failures = 0;

static void check(const char* call, int status) {
    if (status != 0) {
        fprintf(stderr, "%s: status %d (geometry.messages tells more)\n", call, status);
        ++failures;
    }
}

int main(void) {
    int status = 0;
    rp_initialize("geometry.messages", &status); /* the numbered diagnostics go there */
    check("rp_initialize", status);
    rp_read("REPOSIT_EXAMPLES", "engine.def", &status); /* its folder, else the current one */
    check("rp_read", status);

    rp_object *engine = NULL, *cylinder = NULL;
    rp_new("E1", "Engine", &engine, &status); /* an instance of the template Engine */
    check("rp_new", status);
    rp_allocate("E1", "Cylinder", &engine, &cylinder, &status);
    check("rp_allocate", status);

    /* The access Geometry selects the displacement, then each cylinder's bore and stroke. */
    const double stored[] = {0.0005, 0.086, 0.086};
    rp_putdata("E1", "Geometry", 0, NULL, 0, NULL, 3, stored, 0, NULL, 0, NULL, 0, NULL, &status);
    check("rp_putdata", status);
    double read[3];
    rp_getdata("E1", "Geometry", 0, NULL, 0, NULL, 3, read, 0, NULL, 0, NULL, 0, NULL, &status);
    check("rp_getdata", status);
    printf("displacement %g m3, bore %g m, stroke %g m\n", read[0], read[1], read[2]);

    rp_dump("geometry.dump", 1, 1, 1, &status);
    check("rp_dump", status);
    rp_close();
    return failures == 0 ? 0 : 1;
}
