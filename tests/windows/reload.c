/* SPDX-License-Identifier: Apache-2.0 */
/* A host that loads and unloads the library again and again, taking its lock each time, as the
 * Python package does with its private copies: every unloaded copy must give back the
 * fiber-local slot its lock took, or the process runs out of slots. Exits 0 when a slot is
 * still to be had after more loads than a process has slots. */
#include <stdio.h>
#include <windows.h>

typedef void(entry)(void);

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: reload <reposit_int.dll, found as Windows finds a library>\n");
        return 2;
    }
    for (int round = 0; round < 5000; ++round) {
        HMODULE library = LoadLibraryA(argv[1]);
        if (!library) {
            fprintf(stderr, "round %d: the library cannot be loaded (%lu)\n", round,
                    (unsigned long)GetLastError());
            return 1;
        }
        entry* lock = (entry*)(void (*)(void))GetProcAddress(library, "rp_lock");
        entry* unlock = (entry*)(void (*)(void))GetProcAddress(library, "rp_unlock");
        if (!lock || !unlock) {
            fprintf(stderr, "rp_lock or rp_unlock not exported\n");
            return 1;
        }
        lock();
        unlock();
        FreeLibrary(library);
    }
    DWORD slot = FlsAlloc(NULL);
    if (slot == FLS_OUT_OF_INDEXES) {
        fprintf(stderr, "no fiber-local slot left after 5000 loads\n");
        return 1;
    }
    FlsFree(slot);
    printf("a slot is left after 5000 loads\n");
    return 0;
}
