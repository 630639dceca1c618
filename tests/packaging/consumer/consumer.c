/* SPDX-License-Identifier: Apache-2.0 */
/* An outside C program: reads a definition file and dumps it through the installed library. */
#include <reposit_int/reposit_int.h>

#include <stdio.h>

#if !defined(RP_VERSION_MAJOR) || RP_VERSION_MAJOR < 1
#error "the installed header lacks the version macros"
#endif

int main(int argc, char** argv) {
    int status = 0;
    if (argc != 3) {
        fprintf(stderr, "usage: consumer DEFINITION_FILE DUMP_FILE\n");
        return 2;
    }
    rp_initialize("consumer.messages", &status);
    rp_read("", argv[1], &status);
    if (status != 0) {
        fprintf(stderr, "rp_read: status %d\n", status);
        return 1;
    }
    rp_dump(argv[2], 1, 1, 1, &status);
    rp_close();
    printf("dump status %d\n", status);
    return status;
}
