/* SPDX-License-Identifier: Apache-2.0 */
/* A caller built as Visual Studio and Intel Fortran programs are: the Microsoft ABI, the
 * Universal C Runtime (ucrtbase.dll), no C runtime start-up of its own. Its argument picks
 * what it checks:
 *   environment  the directory variable set before the start, with SetEnvironmentVariableA
 *                and with the UCRT's _putenv_s, each followed by rp_read and rp_new; the
 *                buffers of rp_makestring and CloneToInt given back with the UCRT's free;
 *   c            the whole C sequence with every value checked;
 *   fortran      the same through the RP entry points, called as Intel Fortran calls them:
 *                blank-padded CHARACTER variables, hidden lengths at the end, INTEGER(8).
 * Every mode ends with CR LF line ends in the message and dump files. Exit status 0 and
 * "all checks passed" when everything holds. */
#include "reposit_int/reposit_int.h"
#include "station_sequence.h"

#include <stddef.h>

/* The few parts of the Win32 API and of the UCRT that the checks need: no Windows SDK. */
typedef void* HANDLE;
typedef int BOOL;
typedef unsigned long DWORD;

__declspec(dllimport) const char* __stdcall GetCommandLineA(void);
__declspec(dllimport) HANDLE __stdcall GetStdHandle(DWORD which);
__declspec(dllimport) BOOL __stdcall WriteFile(HANDLE file, const void* data, DWORD size,
                                               DWORD* written, void* overlapped);
__declspec(dllimport) HANDLE
    __stdcall CreateFileA(const char* name, DWORD access, DWORD share, void* security,
                          DWORD disposition, DWORD flags, HANDLE template_file);
__declspec(dllimport) BOOL
    __stdcall ReadFile(HANDLE file, void* data, DWORD size, DWORD* got, void* overlapped);
__declspec(dllimport) BOOL __stdcall CloseHandle(HANDLE handle);
__declspec(dllimport) DWORD
    __stdcall GetEnvironmentVariableA(const char* name, char* value, DWORD size);
__declspec(dllimport) BOOL __stdcall SetEnvironmentVariableA(const char* name, const char* value);
__declspec(dllimport) BOOL __stdcall HeapValidate(HANDLE heap, DWORD flags, const void* block);
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);

#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define GENERIC_READ 0x80000000UL
#define FILE_SHARE_READ 1UL
#define OPEN_EXISTING 3UL
#define INVALID_HANDLE_VALUE ((HANDLE)(ptrdiff_t)-1)

__declspec(dllimport) void* __cdecl malloc(size_t size);
__declspec(dllimport) void __cdecl free(void* block);
__declspec(dllimport) int __cdecl _putenv_s(const char* name, const char* value);
__declspec(dllimport) ptrdiff_t __cdecl _get_heap_handle(void);
int memcmp(const void* a, const void* b, size_t size);

/* The Microsoft toolchain's marker that floating point is in use; the CRT start-up that
 * would define it is not linked. */
int _fltused = 0;

static int failures = 0;

static size_t length_of(const char* text) {
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

static void say(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)length_of(text), &written, NULL);
}

static void check(int ok, const char* what) {
    if (!ok) {
        say(what);
        say(" failed\r\n");
        ++failures;
    }
}

static int same_words(const char* a, const char* b) {
    return length_of(a) == length_of(b) && memcmp(a, b, length_of(a)) == 0;
}

/* The last word of the command line. */
static const char* mode(void) {
    const char* line = GetCommandLineA();
    const char* last = line;
    for (const char* c = line; *c; ++c)
        if (*c == ' ' && c[1] && c[1] != ' ')
            last = c + 1;
    return last;
}

/* Every line of the file ends in CR LF, and it has at least one line. */
static void check_crlf(const char* path, const char* what) {
    static char text[1 << 16];
    DWORD got = 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    check(file != INVALID_HANDLE_VALUE, what);
    if (file == INVALID_HANDLE_VALUE)
        return;
    ReadFile(file, text, sizeof text, &got, NULL);
    CloseHandle(file);
    int lines = 0, bare = 0;
    for (DWORD i = 0; i < got; ++i)
        if (text[i] == '\n') {
            ++lines;
            bare += i == 0 || text[i - 1] != '\r';
        }
    check(lines > 0 && bare == 0 && text[got - 1] == '\n', what);
}

/* ---- environment ------------------------------------------------------------------------ */

static void read_and_new(const char* variable, const char* file, const char* instance,
                         const char* template_name, const char* what) {
    int status = -1;
    rp_object* root = NULL;
    rp_read(variable, file, &status);
    check(status == 0, what);
    rp_new(instance, template_name, &root, &status);
    check(status == 0 && root != NULL, what);
}

static void check_environment(void) {
    static char directory[4096];
    int status = -1;
    DWORD length = GetEnvironmentVariableA("RP_MSVC_DATA", directory, sizeof directory);
    check(length > 0 && length < sizeof directory, "RP_MSVC_DATA set before the start");

    rp_initialize("msvc_environment.messages", &status);
    check(status == 0, "rp_initialize");
    read_and_new("RP_MSVC_DATA", "before_start.def", "B1", "BeforeStart",
                 "variable set before the start");
    check(SetEnvironmentVariableA("RP_MSVC_WIN32", directory), "SetEnvironmentVariableA");
    read_and_new("RP_MSVC_WIN32", "win32_set.def", "W1", "Win32Set",
                 "variable set with SetEnvironmentVariableA");
    check(_putenv_s("RP_MSVC_UCRT", directory) == 0, "_putenv_s");
    read_and_new("RP_MSVC_UCRT", "ucrt_set.def", "U1", "UcrtSet", "variable set with _putenv_s");

    /* Removed at run time: the path is the file name alone, which the working directory
     * does not hold. */
    SetEnvironmentVariableA("RP_MSVC_WIN32", NULL);
    rp_read("RP_MSVC_WIN32", "ucrt_set.def", &status);
    check(status == 1, "variable removed at run time");

    HANDLE heap = (HANDLE)_get_heap_handle();
    char* copy = rp_makestring("abc", 2);
    check(copy != NULL && copy[0] == 'a' && copy[1] == 'b' && copy[2] == 0, "rp_makestring");
    check(copy != NULL && HeapValidate(heap, 0, copy), "rp_makestring buffer in the UCRT heap");
    free(copy);

    long long wide[3] = {1, -2, (1LL << 32) + 5};
    int* clone = CloneToInt(3, wide, 1);
    check(clone != NULL && clone[0] == 1 && clone[1] == -2 && clone[2] == 5, "CloneToInt");
    check(clone != NULL && HeapValidate(heap, 0, clone), "CloneToInt buffer in the UCRT heap");
    free(clone);

    clone = CloneToInt(3, wide, 0);
    check(clone != NULL, "CloneToInt scratch");
    if (clone) {
        clone[0] = 7, clone[1] = -7, clone[2] = 0;
        FreeIntClone(3, wide, clone, 1);
    }
    check(wide[0] == 7 && wide[1] == -7 && wide[2] == 0, "FreeIntClone sign-extends back");
    check(HeapValidate(heap, 0, NULL), "the UCRT heap after every release");

    rp_close();
    check_crlf("msvc_environment.messages", "CR LF in the message file");
}

/* ---- the C sequence --------------------------------------------------------------------- */

static void check_c_sequence(void) {
    int status = -1;
    rp_initialize("msvc_c.messages", &status);
    check(status == 0, "rp_initialize");
    station_sequence("RP_MSVC_PLATFORM", check);
    rp_delete("South", &status);
    check(status == 1, "rp_delete of an unknown instance");
    rp_dump("msvc_c.dump", 1, 1, 1, &status);
    check(status == 0, "rp_dump");
    rp_close();
    check_crlf("msvc_c.messages", "CR LF in the message file");
    check_crlf("msvc_c.dump", "CR LF in the dump file");
}

/* ---- the RP entry points ------------------------------------------------------------------ */

/* A CHARACTER*16 variable as Intel Fortran holds it: blank-padded, no terminator. */
typedef struct {
    char text[16];
} character16;

/* `length` bytes of `text` (fewer at a 0 byte), blanks after them. */
static character16 padded_bytes(const char* text, size_t length) {
    character16 variable;
    size_t i = 0;
    for (; i < length && text[i] && i < sizeof variable.text; ++i)
        variable.text[i] = text[i];
    for (; i < sizeof variable.text; ++i)
        variable.text[i] = ' ';
    return variable;
}

static character16 padded(const char* text) {
    return padded_bytes(text, sizeof(character16));
}

/* LEN_TRIM: what a caller passes as the hidden length of TRIM(variable). */
static unsigned long long trimmed(const character16* variable) {
    unsigned long long length = sizeof variable->text;
    while (length > 0 && variable->text[length - 1] == ' ')
        --length;
    return length;
}

static void widen(const int* from, long long* to, int count) {
    for (int i = 0; i < count; ++i)
        to[i] = from[i];
}

static int same_wide(const long long* wide, const int* narrow, int count) {
    int same = 1;
    for (int i = 0; i < count; ++i)
        same &= wide[i] == narrow[i];
    return same;
}

/* The INTEGER(8) and REAL(8) arrays and the CHARACTER*16 of the station's values. */
typedef struct {
    long long ints[station_n_ints], int_counts[station_n_int_counts];
    double reals[station_n_reals];
    long long real_counts[station_n_real_counts], char_counts[station_n_char_counts];
    character16 chars;
} fortran_values;

static void put_and_get_back(const character16* instance, const character16* access) {
    long long n_ints = station_n_ints, n_int_counts = station_n_int_counts;
    long long n_reals = station_n_reals, n_real_counts = station_n_real_counts;
    long long n_chars = station_n_chars, n_char_counts = station_n_char_counts;
    long long sizes[6] = {-1, -1, -1, -1, -1, -1}, status = -1;
    fortran_values put, got = {{0}, {0}, {0}, {0}, {0}, padded("")};

    widen(station_ints, put.ints, station_n_ints);
    put.ints[0] += 1LL << 32; /* only the low 32 bits reach the operation */
    widen(station_int_counts, put.int_counts, station_n_int_counts);
    for (int i = 0; i < station_n_reals; ++i)
        put.reals[i] = station_reals[i];
    widen(station_real_counts, put.real_counts, station_n_real_counts);
    widen(station_char_counts, put.char_counts, station_n_char_counts);
    put.chars = padded_bytes(station_chars, station_n_chars);

    RPPUTD(instance->text, access->text, &n_ints, put.ints, &n_int_counts, put.int_counts, &n_reals,
           put.reals, &n_real_counts, put.real_counts, &n_chars, put.chars.text, &n_char_counts,
           put.char_counts, &status, trimmed(instance), trimmed(access), sizeof put.chars.text);
    check(status == 0, "RPPUTD");
    RPGETS(instance->text, access->text, &sizes[0], &sizes[1], &sizes[2], &sizes[3], &sizes[4],
           &sizes[5], &status, trimmed(instance), trimmed(access));
    check(status == 0 && sizes[0] == n_ints && sizes[1] == n_int_counts && sizes[2] == n_reals &&
              sizes[3] == n_real_counts && sizes[4] == n_chars && sizes[5] == n_char_counts,
          "RPGETS");
    RPGETD(instance->text, access->text, &n_ints, got.ints, &n_int_counts, got.int_counts, &n_reals,
           got.reals, &n_real_counts, got.real_counts, &n_chars, got.chars.text, &n_char_counts,
           got.char_counts, &status, trimmed(instance), trimmed(access), sizeof got.chars.text);
    check(status == 0, "RPGETD");
    check(same_wide(got.ints, station_ints, station_n_ints), "integers, sign-extended");
    check(same_wide(got.int_counts, station_int_counts, station_n_int_counts) &&
              same_wide(got.real_counts, station_real_counts, station_n_real_counts) &&
              same_wide(got.char_counts, station_char_counts, station_n_char_counts),
          "counts, sign-extended");
    check(memcmp(got.reals, station_reals, sizeof got.reals) == 0, "reals, bit for bit");
    check(memcmp(got.chars.text, station_chars, station_n_chars) == 0 &&
              got.chars.text[station_n_chars] == ' ',
          "characters, the rest of the variable as it was");
}

static void check_fortran_sequence(void) {
    character16 messages = padded("msvc_f.messages"), dump = padded("msvc_f.dump");
    character16 variable = padded("RP_MSVC_PLATFORM"), file = padded("station.def");
    character16 instance = padded("North"), station = padded("Station");
    character16 sensor_name = padded("Sensor"), access = padded("Everything");
    character16 unknown = padded("South"), i1 = padded("I1");
    long long status = -1, n_objects = -1, capacity = 4, yes = 1;
    rp_object *root = NULL, *sensor = NULL, *found = NULL, *padded_root = NULL;
    rp_object* sensors[4];

    RPINIT(messages.text, &status, trimmed(&messages));
    check(status == 0, "RPINIT");
    RPREAD(variable.text, file.text, &status, trimmed(&variable), trimmed(&file));
    check(status == 0, "RPREAD");
    RPNEW(instance.text, station.text, &root, &status, trimmed(&instance), trimmed(&station));
    check(status == 0 && root != NULL, "RPNEW");
    for (int i = 0; i < 2; ++i) {
        status = -1;
        RPALLO(instance.text, sensor_name.text, &root, &sensor, &status, trimmed(&instance),
               trimmed(&sensor_name));
        check(status == 0, "RPALLO");
    }
    put_and_get_back(&instance, &access);

    RPQERY(instance.text, sensor_name.text, &root, &capacity, sensors, &n_objects, &status,
           trimmed(&instance), trimmed(&sensor_name));
    check(status == 0 && n_objects == 2 && sensors[1] == sensor && sensors[3] == (rp_object*)-1,
          "RPQERY");
    RPFIND(instance.text, &found, &status, trimmed(&instance));
    check(status == 0 && found == root, "RPFIND");

    /* The whole CHARACTER*16, blanks and all, is a different name. */
    RPNEW(i1.text, station.text, &padded_root, &status, sizeof i1.text, trimmed(&station));
    check(status == 0 && padded_root != NULL, "RPNEW with the padded length");
    found = NULL;
    RPFIND(i1.text, &found, &status, trimmed(&i1));
    check(status == 0 && found == NULL, "RPFIND of the trimmed name finds the padded one not");

    RPDELE(unknown.text, &status, trimmed(&unknown));
    check(status == 1, "RPDELE of an unknown instance");
    RPDUMP(dump.text, &yes, &yes, &yes, &status, trimmed(&dump));
    check(status == 0, "RPDUMP");
    RPCLOS();
    check_crlf("msvc_f.messages", "CR LF in the message file");
    check_crlf("msvc_f.dump", "CR LF in the dump file");
}

/* The entry point the linker is told of: there is no C runtime start-up. */
void caller_main(void) {
    const char* which = mode();
    if (same_words(which, "environment"))
        check_environment();
    else if (same_words(which, "c"))
        check_c_sequence();
    else if (same_words(which, "fortran"))
        check_fortran_sequence();
    else
        check(0, "a mode: environment, c or fortran");
    if (failures == 0)
        say("all checks passed\r\n");
    ExitProcess(failures == 0 ? 0 : 1);
}
