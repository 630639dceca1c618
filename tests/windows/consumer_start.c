/* SPDX-License-Identifier: Apache-2.0 */
/* The entry point of a consumer program built without a C runtime start-up: runs main and
 * ends through the UCRT's exit, which flushes standard output. The start-up would also
 * define _fltused, which the compiler asks for wherever floating point is used. */
int main(void);
void exit(int code);

int _fltused = 0;

void consumer_start(void) {
    exit(main());
}
