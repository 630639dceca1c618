/* SPDX-License-Identifier: Apache-2.0 */
/* Writes hostile.dump: names and values that are HTML, script, quotes, backslashes, control
 * bytes and bytes above 127, as the library dumps them. */
#include "reposit_int/reposit_int.h"

#include <stdio.h>
#include <string.h>

/* Turns a nonzero status into 1, so main can use the result both as its test and as its exit code;
   the status itself survives only on stderr. */
static int check(const char* step, int status) {
    if (status != 0)
        fprintf(stderr, "%s: status %d\n", step, status);
    return status != 0;
}

int main(void) {
    const char* instance = "<img src=x onerror=alert(1)>";
    /* The tail holds byte 1, a newline, the three UTF-8 bytes of U+2028 and a lone 0xff, which is
       not valid UTF-8. No byte before the terminator is zero, so strlen measures the whole text. */
    const char chars[] = "</script><script>alert(3)</script> \"q\" \\ \x01\n\xe2\x80\xa8\xff";
    /* The last value is the lowest 32-bit int, written as a subtraction because 2147483648 does
       not fit an int. */
    int ints[] = {7, 1, 99999999, -2147483647 - 1};
    int int_counts[] = {3};
    double reals[] = {8.62e-2};
    int char_counts[] = {(int)strlen(chars)};
    rp_object *root = NULL, *child = NULL;
    int status = 0;
    rp_initialize("hostile.messages", &status);
    rp_read("REPOSIT_FIXTURES", "hostile.def", &status);
    if (check("rp_read", status))
        return 1;
    rp_new(instance, "<img/src=x/onerror=alert(1)>", &root, &status);
    if (check("rp_new", status))
        return 1;
    rp_allocate(instance, "ctl\x01\x1b[31m\rname", &root, &child, &status);
    if (check("rp_allocate", status))
        return 1;
    rp_putdata(instance, "All", 4, ints, 1, int_counts, 1, reals, 0, NULL, (int)strlen(chars),
               chars, 1, char_counts, &status);
    if (check("rp_putdata", status))
        return 1;
    rp_dump("hostile.dump", 1, 1, 1, &status);
    rp_close();
    return check("rp_dump", status);
}
