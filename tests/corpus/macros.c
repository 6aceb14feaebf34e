/* Preprocessor idioms of real code: an X-macro list generating an enum, a
   name table and a parser; stringizing and token pasting; variadic macros
   with __VA_ARGS__; do { } while (0) statement macros; min/max and array
   size macros; plus <ctype.h>, <stdbool.h> and strtol with its end pointer
   and errno for the values the X-macro options take. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <ctype.h>
#include <errno.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Parses name=value options whose names, defaults and ranges come from one macro list. The list
// expands into an enum, a name table and a limits table, so one index serves these and the values
// array. main loads the defaults, then set_option lower-cases the name, finds its index, converts
// the number and stores it clamped. Rejected text leaves the stored values unchanged. The
// remaining macros are checked at the end through a failure counter.
#define OPTIONS(X)               \
    X(width, 320, 1, 4096)       \
    X(height, 240, 1, 4096)      \
    X(depth, 16, 1, 32)          \
    X(rate, 60, 1, 240)          \
    X(gain, 0, -100, 100)

#define AS_ENUM(name, def, lo, hi) OPT_##name,
// OPT_COUNT follows the generated names and so equals the number of options, 5 here.
enum option { OPTIONS(AS_ENUM) OPT_COUNT };
#define AS_NAME(name, def, lo, hi) #name,
static const char *const option_names[] = {OPTIONS(AS_NAME)};
#define AS_LIMITS(name, def, lo, hi) {def, lo, hi},
static const struct { long def, lo, hi; } limits[] = {OPTIONS(AS_LIMITS)};

#define ARRAY_SIZE(a) (sizeof(a) / sizeof((a)[0]))
// An argument may be evaluated twice here, and more often through CLAMP, so pass nothing with side
// effects.
#define MIN(a, b) ((a) < (b) ? (a) : (b))
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define CLAMP(v, lo, hi) MIN(MAX(v, lo), hi)
#define STR(x) #x
#define XSTR(x) STR(x)
#define CAT(a, b) a##b
// The do-while makes the expansion one statement that takes a semicolon, even under an if without
// braces.
#define SWAP(T, a, b) do { T tmp_ = (a); (a) = (b); (b) = tmp_; } while (0)
// Needs at least one argument after the format, because the comma before __VA_ARGS__ is fixed.
#define LOG(fmt, ...) printf("[%s:%d] " fmt "\n", "macros", __LINE__ - 40, __VA_ARGS__)
#define CHECK(cond) do { if (!(cond)) { printf("check failed: %s\n", #cond); failures++; } } while (0)

static long values[OPT_COUNT];
static int failures;

static bool set_option(const char *text)
{
    char name[16];
    const char *eq = strchr(text, '=');
    size_t n, i;
    // n is set inside the test. A name may have at most 15 characters, which leaves room for the
    // terminator; "depth" without an equals sign is refused here too.
    if (!eq || (n = (size_t)(eq - text)) >= sizeof name)
        return false;
    for (i = 0; i < n; i++)
        name[i] = (char)tolower((unsigned char)text[i]);
    name[n] = '\0';
    for (i = 0; i < OPT_COUNT; i++)
        if (strcmp(name, option_names[i]) == 0) {
            char *end;
            long v;
            // strtol sets errno on overflow but does not clear it on success, so an old ERANGE
            // would reject a good value.
            errno = 0;
            // Base 0 follows the C prefixes: 0x20 is 32 and 010 is octal, 8.
            v = strtol(eq + 1, &end, 0);
            // Lets trailing blanks pass, as in "gain=-7 ".
            while (isspace((unsigned char)*end))
                end++;
            if (end == eq + 1 || *end || errno == ERANGE) {
                LOG("bad value for %s: \"%s\"", name, eq + 1);
                return false;
            }
            // Out-of-range numbers are still accepted: rate=1000 is stored as 240, logged and
            // reported as success.
            values[i] = CLAMP(v, limits[i].lo, limits[i].hi);
            if (values[i] != v)
                LOG("%s clamped from %ld to %ld", name, v, values[i]);
            return true;
        }
    LOG("unknown option %s", name);
    return false;
}

int main(void)
{
    static const char *args[] = {"WIDTH=640", "depth=0x20", "rate=1000", "gain=-7 ", "Height=abc",
                                 "speed=3", "depth", "gain=99999999999999999999", "height=010"};
    int CAT(var, 1) = 5, var2 = 9;
    size_t i;
    int ok = 0;

    for (i = 0; i < OPT_COUNT; i++)
        values[i] = limits[i].def;
    // Adds 1 per accepted option; five of the nine strings pass.
    for (i = 0; i < ARRAY_SIZE(args); i++)
        ok += set_option(args[i]);
    for (i = 0; i < OPT_COUNT; i++)
        printf("%-6s = %ld\n", option_names[i], values[i]);
    printf("%d of %u accepted\n", ok, (unsigned)ARRAY_SIZE(args));
    SWAP(int, var1, var2);
    // OPT_COUNT is an enum constant, not a macro, so even XSTR has nothing to expand and both
    // forms print the name rather than 5.
    printf("swapped %d %d, %s, %s\n", var1, var2, STR(OPT_COUNT), XSTR(OPT_COUNT));
    CHECK(var1 == 9);
    CHECK(MIN(3, -3) == -3 && MAX(3u, 4u) == 4u);
    CHECK(ARRAY_SIZE(option_names) == OPT_COUNT);
    CHECK(toupper('q') == 'Q' && isdigit('7') && !isalpha('_') && isxdigit('F') && ispunct('!'));
    CHECK(1 + 1 == 3);
    printf("failures %d\n", failures);
    // The check of 1 + 1 == 3 always fails, so exactly one failure is the passing result and gives
    // exit status 0.
    return failures != 1;
}
