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

#define COUNT(array) ((int)(sizeof(array) / sizeof((array)[0])))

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

/* Walk order of the access Everything: Site (name, id), then each Sensor (gain, channels,
 * samples). */
static const int ints[] = {42, 1, 2, 3, -7, 2147483647};
static const int int_counts[] = {3, 2};
static const double reals[] = {0.5, 1.25, -2.5, 1.0e-300, 6.02e23};
static const int real_counts[] = {2, 1};
static const char chars[] = "North site";
static const int char_counts[] = {10};

static void check_c_sequence(void) {
    int got_ints[COUNT(ints)], got_int_counts[COUNT(int_counts)];
    double got_reals[COUNT(reals)];
    int got_real_counts[COUNT(real_counts)];
    char got_chars[sizeof chars - 1];
    int got_char_counts[COUNT(char_counts)];
    int sizes[6] = {-1, -1, -1, -1, -1, -1};
    rp_object *root = NULL, *sensor = NULL, *found = NULL;
    rp_object* sensors[4];
    int status = -1, n_objects = -1;

    rp_initialize("msvc_c.messages", &status);
    check(status == 0, "rp_initialize");
    rp_read("RP_MSVC_PLATFORM", "station.def", &status);
    check(status == 0, "rp_read");
    rp_new("North", "Station", &root, &status);
    check(status == 0 && root != NULL, "rp_new");
    for (int i = 0; i < 2; ++i) {
        rp_allocate("North", "Sensor", &root, &sensor, &status);
        check(status == 0, "rp_allocate");
    }
    rp_putdata("North", "Everything", COUNT(ints), ints, COUNT(int_counts), int_counts,
               COUNT(reals), reals, COUNT(real_counts), real_counts, (int)sizeof chars - 1, chars,
               COUNT(char_counts), char_counts, &status);
    check(status == 0, "rp_putdata");
    rp_getsize("North", "Everything", &sizes[0], &sizes[1], &sizes[2], &sizes[3], &sizes[4],
               &sizes[5], &status);
    check(status == 0 && sizes[0] == COUNT(ints) && sizes[1] == COUNT(int_counts) &&
              sizes[2] == COUNT(reals) && sizes[3] == COUNT(real_counts) &&
              sizes[4] == (int)sizeof chars - 1 && sizes[5] == COUNT(char_counts),
          "rp_getsize");
    rp_getdata("North", "Everything", COUNT(got_ints), got_ints, COUNT(got_int_counts),
               got_int_counts, COUNT(got_reals), got_reals, COUNT(got_real_counts), got_real_counts,
               (int)sizeof got_chars, got_chars, COUNT(got_char_counts), got_char_counts, &status);
    check(status == 0, "rp_getdata");
    check(memcmp(got_ints, ints, sizeof ints) == 0, "integers");
    check(memcmp(got_int_counts, int_counts, sizeof int_counts) == 0, "integer counts");
    check(memcmp(got_reals, reals, sizeof reals) == 0, "reals, bit for bit");
    check(memcmp(got_real_counts, real_counts, sizeof real_counts) == 0, "real counts");
    check(memcmp(got_chars, chars, sizeof got_chars) == 0, "characters");
    check(memcmp(got_char_counts, char_counts, sizeof char_counts) == 0, "character counts");

    rp_query("North", "Sensor", &root, COUNT(sensors), sensors, &n_objects, &status);
    check(status == 0 && n_objects == 2 && sensors[1] == sensor && sensors[2] == (rp_object*)-1,
          "rp_query");
    rp_find("north", &found, &status);
    check(status == 0 && found == root, "rp_find");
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

static character16 padded(const char* text) {
    character16 variable;
    size_t i = 0;
    for (; text[i] && i < sizeof variable.text; ++i)
        variable.text[i] = text[i];
    for (; i < sizeof variable.text; ++i)
        variable.text[i] = ' ';
    return variable;
}

/* LEN_TRIM: what a caller passes as the hidden length of TRIM(variable). */
static unsigned long long trimmed(const character16* variable) {
    unsigned long long length = sizeof variable->text;
    while (length > 0 && variable->text[length - 1] == ' ')
        --length;
    return length;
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

    long long n_ints = COUNT(ints), n_int_counts = COUNT(int_counts), n_reals = COUNT(reals);
    long long n_real_counts = COUNT(real_counts), n_chars = sizeof chars - 1;
    long long n_char_counts = COUNT(char_counts);
    long long wide_ints[COUNT(ints)], wide_int_counts[COUNT(int_counts)];
    long long wide_real_counts[COUNT(real_counts)], wide_char_counts[COUNT(char_counts)];
    double f_reals[COUNT(reals)];
    character16 f_chars = padded(chars);
    for (int i = 0; i < COUNT(ints); ++i)
        wide_ints[i] = ints[i];
    wide_ints[0] += 1LL << 32; /* only the low 32 bits reach the operation */
    for (int i = 0; i < COUNT(int_counts); ++i)
        wide_int_counts[i] = int_counts[i];
    for (int i = 0; i < COUNT(reals); ++i)
        f_reals[i] = reals[i];
    for (int i = 0; i < COUNT(real_counts); ++i)
        wide_real_counts[i] = real_counts[i];
    wide_char_counts[0] = char_counts[0];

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
    RPPUTD(instance.text, access.text, &n_ints, wide_ints, &n_int_counts, wide_int_counts, &n_reals,
           f_reals, &n_real_counts, wide_real_counts, &n_chars, f_chars.text, &n_char_counts,
           wide_char_counts, &status, trimmed(&instance), trimmed(&access), sizeof f_chars.text);
    check(status == 0, "RPPUTD");

    long long sizes[6] = {-1, -1, -1, -1, -1, -1};
    RPGETS(instance.text, access.text, &sizes[0], &sizes[1], &sizes[2], &sizes[3], &sizes[4],
           &sizes[5], &status, trimmed(&instance), trimmed(&access));
    check(status == 0 && sizes[0] == n_ints && sizes[1] == n_int_counts && sizes[2] == n_reals &&
              sizes[3] == n_real_counts && sizes[4] == n_chars && sizes[5] == n_char_counts,
          "RPGETS");

    for (int i = 0; i < COUNT(ints); ++i)
        wide_ints[i] = -1;
    for (int i = 0; i < COUNT(reals); ++i)
        f_reals[i] = 0;
    character16 got_chars = padded("");
    RPGETD(instance.text, access.text, &n_ints, wide_ints, &n_int_counts, wide_int_counts, &n_reals,
           f_reals, &n_real_counts, wide_real_counts, &n_chars, got_chars.text, &n_char_counts,
           wide_char_counts, &status, trimmed(&instance), trimmed(&access), sizeof got_chars.text);
    check(status == 0, "RPGETD");
    int wide_ok = 1;
    for (int i = 0; i < COUNT(ints); ++i)
        wide_ok &= wide_ints[i] == ints[i];
    check(wide_ok, "integers, sign-extended to INTEGER(8)");
    check(memcmp(f_reals, reals, sizeof reals) == 0, "reals, bit for bit");
    check(memcmp(got_chars.text, chars, sizeof chars - 1) == 0 &&
              got_chars.text[sizeof chars - 1] == ' ',
          "characters, the rest of the variable as it was");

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
