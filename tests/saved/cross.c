/* SPDX-License-Identifier: Apache-2.0 */
/* One program, built for Linux and for Windows: "save FILE" saves the instances of a fixed
 * scenario, "restore FILE DUMP" restores a saved file and dumps the instances. Each build's
 * saved file is compared with one fixture and each restores it, so either build restores what
 * the other saved. */
#include "reposit_int/reposit_int.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;

static void expect(int status, int wanted, const char* what) {
    if (status != wanted) {
        printf("%s: status %d, expected %d\n", what, status, wanted);
        ++failures;
    }
}

static double from_bits(uint64_t bits) {
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

/* Values whose text is easiest to get wrong: a NaN's payload, -0, the extremes, thirds, bytes
 * that a text-mode stream would change (CR, LF, 0x1a) and every byte above 0x7e. */
static void make_scenario(void) {
    int status = -1;
    rp_object *root = NULL, *unit = NULL, *part = NULL;
    rp_new("Cross", "Plant", &root, &status);
    expect(status, 0, "rp_new");
    rp_allocate("Cross", "Unit", &root, &unit, &status);
    rp_allocate("Cross", "Part", &unit, &part, &status);
    rp_allocate("Cross", "Unit", &root, &unit, &status);
    rp_allocate("Cross", "Spare", &root, &unit, &status);
    expect(status, 0, "rp_allocate");
    const int ints[] = {-7, 3, 2147483647, -2147483647 - 1, 0};
    const int int_counts[] = {3};
    const double reals[] = {1.0 / 3.0,
                            -0.0,
                            1.7976931348623157e308,
                            4.9406564584124654e-324,
                            from_bits(0x7ff4000000000abcULL),
                            from_bits(0xfff0000000000000ULL),
                            0.1,
                            123456789.0123456789};
    const int real_counts[] = {7};
    char chars[160];
    int length = 0;
    chars[length++] = '\r';
    chars[length++] = '\n';
    chars[length++] = 0x1a;
    chars[length++] = '\0';
    for (int byte = 0x7f; byte < 0x100; ++byte)
        chars[length++] = (char)byte;
    const int char_counts[] = {length};
    rp_putdata("Cross", "All", 5, ints, 1, int_counts, 8, reals, 1, real_counts, length, chars, 1,
               char_counts, &status);
    expect(status, 0, "rp_putdata All");
    const int unit_ints[] = {11, 12};
    const double unit_reals[] = {2.5, 1e-300, -1e300, 3.75};
    const int unit_real_counts[] = {2};
    const int unit_char_counts[] = {3, 0};
    rp_putdata("Cross", "Units", 2, unit_ints, 0, NULL, 4, unit_reals, 1, unit_real_counts, 3,
               "a b", 2, unit_char_counts, &status);
    expect(status, 0, "rp_putdata Units");
}

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    int status = -1;
    rp_initialize("", &status);
    rp_read("RP_SAVED_DEFS", "plant.def", &status);
    expect(status, 0, "rp_read");
    if (strcmp(argv[1], "save") == 0) {
        make_scenario();
        rp_save(argv[2], NULL, &status);
        expect(status, 0, "rp_save");
    } else if (strcmp(argv[1], "restore") == 0 && argc == 4) {
        rp_delete("Filed", &status); /* the file holds it, as plant.def made it */
        rp_restore(NULL, argv[2], &status);
        expect(status, 0, "rp_restore");
        rp_dump(argv[3], 0, 0, 1, &status);
        expect(status, 0, "rp_dump");
    } else {
        return 2;
    }
    rp_close();
    if (failures == 0)
        printf("cross %s done\n", argv[1]);
    return failures == 0 ? 0 : 1;
}
