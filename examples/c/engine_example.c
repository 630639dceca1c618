/* SPDX-License-Identifier: Apache-2.0 */
/* A C caller of reposit_int: reads the engine model, builds an engine at run time, stores
 * and retrieves its data through accesses, queries it and dumps the repository.
 *
 * Run it with REPOSIT_EXAMPLES set to the folder that holds engine.def. It writes
 * engine_example.messages and engine_example.dump into the current folder. */
#include <reposit_int/reposit_int.h>

#include <stdio.h>
#include <stdlib.h>

/* Takes one instance, V2, from creation to a dump, moving its data in and out as flat arrays of
   ints, reals and chars with separate count arrays. The arrays are written out for two cylinders
   of two valves each, so main allocates those objects before the store functions run, and the show
   functions and the query follow the stores. A failed step does not stop the run: step counts it
   here, and main turns the count into the exit code. */
static int failures = 0;

/* Prints one step and its status; a non-zero status counts as a failure. */
static void step(const char* what, int status) {
    printf("%-44s status %d\n", what, status);
    if (status != 0)
        ++failures;
}

/* Hands over the address of its own copy of `parent`, so the caller's pointer stays as it is
   whatever the call does with it. Only a failure is printed. */
static rp_object* allocate(const char* kind, rp_object* parent) {
    rp_object* object = NULL;
    int status = 0;
    rp_allocate("V2", kind, &parent, &object, &status);
    if (status != 0)
        step(kind, status);
    return object;
}

static void store_identity(void) {
    const int ints[] = {2, 1};                   /* cylinders, fuel_kind */
    const double reals[] = {180.0, 240.0, 210.0, /* torque_curve */
                            2.5e7};              /* pressure */
    /* Splits the four reals: the first 3 are the curve, and the one left over is the pressure, a
       single value that needs no count. */
    const int real_counts[] = {3};
    const char chars[] = "V2 demopiezo"; /* name, injector */
    /* The strings lie end to end without terminators: 7 characters for "V2 demo" and 5 for
       "piezo", together the 12 passed below. The literal's own final null is not counted. */
    const int char_counts[] = {7, 5};
    int status = 0;
    rp_putdata("V2", "Identity", 2, ints, 0, NULL, 4, reals, 1, real_counts, 12, chars, 2,
               char_counts, &status);
    step("rp_putdata V2 through Identity", status);
}

static void store_valves(void) {
    /* Per cylinder: index, firing angles (2), then kind of each of its two valves. */
    const int ints[] = {1, 0, 360, 1, 2, 2, 180, 540, 1, 2};
    const int int_counts[] = {2, 2};
    /* One lift per valve, cylinder by cylinder: 2 cylinders of 2 valves make 4. */
    const double lifts[] = {0.010, 0.009, 0.011, 0.008};
    int status = 0;
    rp_putdata("V2", "Valves", 10, ints, 2, int_counts, 4, lifts, 0, NULL, 0, NULL, 0, NULL,
               &status);
    step("rp_putdata V2 through Valves", status);
}

static void store_geometry(void) {
    /* The displacement, then bore and stroke of each cylinder: 1 + 2 * 2 = 5 values. */
    const double reals[] = {0.0016, 0.0860, 0.0940, 0.0862, 0.0938};
    int status = 0;
    rp_putdata("V2", "Geometry", 0, NULL, 0, NULL, 5, reals, 0, NULL, 0, NULL, 0, NULL, &status);
    step("rp_putdata V2 through Geometry", status);
}

static void show_identity(void) {
    int n_ints, n_int_counts, n_reals, n_real_counts, n_chars, n_char_counts, status = 0;
    /* The sizes come first because rp_getdata below is given them as its array lengths. */
    rp_getsize("V2", "Identity", &n_ints, &n_int_counts, &n_reals, &n_real_counts, &n_chars,
               &n_char_counts, &status);
    step("rp_getsize V2 through Identity", status);
    printf("  sizes: %d ints, %d int counts, %d reals, %d real counts, %d chars, %d char counts\n",
           n_ints, n_int_counts, n_reals, n_real_counts, n_chars, n_char_counts);

    int ints[8], int_counts[8], real_counts[8], char_counts[8];
    double reals[8];
    char chars[32];
    if (n_ints > 8 || n_reals > 8 || n_chars > 32 || n_real_counts > 8 || n_char_counts > 8) {
        /* This status of 1 is made up here, not returned by the library, so that step counts a
           failure. */
        step("arrays too small", 1);
        return;
    }
    rp_getdata("V2", "Identity", n_ints, ints, n_int_counts, int_counts, n_reals, reals,
               n_real_counts, real_counts, n_chars, chars, n_char_counts, char_counts, &status);
    step("rp_getdata V2 through Identity", status);
    /* The characters carry no terminator, so the counts serve as print precisions; the injector
       starts where the name ends, at offset 7 for the stored data. */
    printf("  name \"%.*s\", injector \"%.*s\"\n", char_counts[0], chars, char_counts[1],
           chars + char_counts[0]);
    printf("  cylinders %d, fuel kind %d\n", ints[0], ints[1]);
    printf("  torque curve (%d values):", real_counts[0]);
    for (int i = 0; i < real_counts[0]; ++i)
        printf(" %.1f", reals[i]);
    /* The pressure follows the curve, so the curve's length is its index: reals[3] after a curve
       of 3 values. */
    printf("\n  fuel pressure %.3g Pa\n", reals[real_counts[0]]);
}

static void show_geometry(void) {
    double reals[5] = {0};
    int status = 0;
    rp_getdata("V2", "Geometry", 0, NULL, 0, NULL, 5, reals, 0, NULL, 0, NULL, 0, NULL, &status);
    step("rp_getdata V2 through Geometry", status);
    printf("  displacement %.4f m3; bore x stroke %.4f x %.4f m, %.4f x %.4f m\n", reals[0],
           reals[1], reals[2], reals[3], reals[4]);
}

static void query(rp_object* root) {
    rp_object* cylinders[4];
    int n_objects = 0, status = 0;
    rp_query("V2", "cylinder", &root, 4, cylinders, &n_objects, &status);
    step("rp_query cylinders of V2", status);
    printf("  %d cylinders found\n", n_objects);

    /* Room for one valve on purpose, while the cylinder has two, to show what a full array leads
       to. The search starts from cylinders[0], so the query above has to come first. */
    rp_object* valves[1];
    rp_query("V2", "Valve", &cylinders[0], 1, valves, &n_objects, &status);
    /* Printed directly and not through step, which would count a non-zero status as a failure of
       the run. */
    printf("%-44s status %d\n", "rp_query valves of cylinder 1 into 1 place", status);
    printf("  %d valve handed out, the array was too small (see the message file)\n", n_objects);
}

int main(void) {
    int status = 0;
    rp_initialize("engine_example.messages", &status);
    step("rp_initialize", status);

    rp_read("REPOSIT_EXAMPLES", "engine.def", &status);
    step("rp_read engine.def", status);

    rp_object* root = NULL;
    rp_new("V2", "Engine", &root, &status);
    step("rp_new V2 of template Engine", status);

    /* Two cylinders with two valves each, the numbers that the array lengths in store_valves and
       store_geometry are written for. */
    for (int c = 0; c < 2; ++c) {
        rp_object* cylinder = allocate("Cylinder", root);
        allocate("Valve", cylinder);
        allocate("Valve", cylinder);
    }
    allocate("FuelSystem", root);
    printf("%-44s\n", "rp_allocate 2 cylinders, 4 valves, 1 fuel system");

    store_identity();
    store_valves();
    store_geometry();
    show_identity();
    show_geometry();
    query(root);

    rp_dump("engine_example.dump", 1, 1, 1, &status);
    step("rp_dump engine_example.dump", status);
    rp_close();
    printf("rp_close\n");
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
