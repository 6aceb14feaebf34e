/* Switch cases sharing a body turned into one unsigned range check, at
   the limits of int, unsigned, char, short, long long and unsigned long
   long (and ranges that cross the 32-bit word of a long long), and
   constant byte stores next to each other, aligned and not, in locals, a
   struct and a static array, in main memory and the local RAMs. Each
   result is printed; the output comes from the host compiler. */
// variant gpulocal: -gpulocal
// variant dsplocal: -dsplocal | -dsp
#include <limits.h>
#include <stdio.h>
#include <string.h>

// Feeds values on and beside the edges of runs of case labels through a set of switches and prints
// the group number each one yields, then writes constant bytes into buffers and prints them in
// hex. main runs the switches first and the stores second. Nothing is judged here: the printed
// text is the result, so reordering a printf or a table entry changes the expected output.
static int range_int(int x)
{
    switch (x) {
    case INT_MIN: case INT_MIN + 1: return 1;
    // Three neighbouring labels fit one test, (unsigned)x + 2 <= 2: -2 gives 0 and 0 gives 2,
    // while -3 wraps to 0xFFFFFFFF and 1 gives 3, so both yield 0.
    case -2: case -1: case 0: return 2;
    case 5: case 7: return 3; /* not contiguous */
    case INT_MAX - 1: case INT_MAX: return 4;
    }
    return 0;
}

static int range_uns(unsigned x)
{
    switch (x) {
    case 0: case 1: return 1;
    // These two are neighbours only as unsigned values; read as signed they are INT_MAX and
    // INT_MIN.
    case 0x7FFFFFFFu: case 0x80000000u: return 2;
    case 0xFFFFFFFEu: case 0xFFFFFFFFu: return 3;
    }
    return 0;
}

static int range_schar(signed char c)
{
    switch (c) {
    case -128: case -127: return 1;
    case 126: case 127: return 2;
    }
    return 0;
}

static int range_uchar(unsigned char c)
{
    switch (c) {
    case 0: case 1: case 2: return 1;
    case 254: case 255: return 2;
    }
    return 0;
}

static int range_short(short s)
{
    switch (s) {
    case -32768: case -32767: return 1;
    case 32766: case 32767: return 2;
    }
    return 0;
}

static int range_ll(long long x)
{
    switch (x) {
    case LLONG_MIN: case LLONG_MIN + 1: return 1;
    case -1: case 0: case 1: return 2;
    // From the first label to the second the low word goes from all ones to zero and the high word
    // from 0 to 1, so neither word alone decides the match.
    case 0xFFFFFFFFLL: case 0x100000000LL: return 3;
    case LLONG_MAX - 1: case LLONG_MAX: return 4;
    }
    return 0;
}

static int range_ull(unsigned long long x)
{
    switch (x) {
    case 0: case 1: return 1;
    case 0x7FFFFFFFFFFFFFFFull: case 0x8000000000000000ull: return 2;
    case 0xFFFFFFFFFFFFFFFEull: case 0xFFFFFFFFFFFFFFFFull: return 3;
    }
    return 0;
}

static void ranges(void)
{
    static const int ints[] = {INT_MIN, INT_MIN + 1, INT_MIN + 2, -3, -2, -1, 0, 1, 4, 5, 6, 7,
                               INT_MAX - 2, INT_MAX - 1, INT_MAX};
    static const unsigned uns[] = {0, 1, 2, 0x7FFFFFFEu, 0x7FFFFFFFu, 0x80000000u, 0x80000001u,
                                   0xFFFFFFFDu, 0xFFFFFFFEu, 0xFFFFFFFFu};
    // 0x100000001 and -0xFFFFFFFF both have a low word of 1, like the label 1, but different high
    // words, so both must print 0.
    static const long long lls[] = {LLONG_MIN, LLONG_MIN + 1, LLONG_MIN + 2, -2, -1, 0, 1, 2,
                                    0xFFFFFFFELL, 0xFFFFFFFFLL, 0x100000000LL, 0x100000001LL,
                                    -0xFFFFFFFFLL, LLONG_MAX - 2, LLONG_MAX - 1, LLONG_MAX};
    static const unsigned long long ulls[] = {0, 1, 2, 0x7FFFFFFFFFFFFFFEull, 0x7FFFFFFFFFFFFFFFull,
                                              0x8000000000000000ull, 0x8000000000000001ull,
                                              0xFFFFFFFFFFFFFFFDull, 0xFFFFFFFFFFFFFFFEull,
                                              0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFull};
    int i;
    for (i = 0; i < (int)(sizeof ints / sizeof ints[0]); i++) printf("%d", range_int(ints[i]));
    printf(" int\n");
    for (i = 0; i < (int)(sizeof uns / sizeof uns[0]); i++) printf("%d", range_uns(uns[i]));
    printf(" unsigned\n");
    // The counter is an int because a signed char could never reach 128 to end the loop.
    for (i = -128; i < 128; i++) printf("%d", range_schar((signed char)i));
    printf(" signed char\n");
    for (i = 0; i < 256; i++) printf("%d", range_uchar((unsigned char)i));
    printf(" unsigned char\n");
    for (i = -32768; i < 32768; i += 1) {
        int r = range_short((short)i);
        // Printing only the hits keeps 65536 inputs down to -32768:1 -32767:1 32766:2 32767:2.
        if (r) printf("%d:%d ", i, r);
    }
    printf("short\n");
    for (i = 0; i < (int)(sizeof lls / sizeof lls[0]); i++) printf("%d", range_ll(lls[i]));
    printf(" long long\n");
    for (i = 0; i < (int)(sizeof ulls / sizeof ulls[0]); i++) printf("%d", range_ull(ulls[i]));
    printf(" unsigned long long\n");
}

struct bytes {
    char a, b;
    short s;
    unsigned char c[5];
    int i;
};

static void show(const unsigned char *p, int n)
{
    int i;
    // Reading as unsigned char prints -1 as ff, without sign extension.
    for (i = 0; i < n; i++) printf("%02x", p[i]);
    printf(" ");
}

static void stores(void)
{
    char b4[8];
    char odd[8];
    struct bytes s;
    static char st[6];
    // The filler exposes a merged store that is too wide: b4 must print 01020304f0805555, with its
    // last two bytes untouched.
    memset(b4, 0x55, sizeof b4);
    memset(odd, 0x55, sizeof odd);
    memset(&s, 0x55, sizeof s);
    b4[0] = 1; b4[1] = 2; b4[2] = 3; b4[3] = 4;
    b4[4] = (char)0xF0; b4[5] = (char)0x80;
    // Starting at index 1 leaves filler on both sides: 5509080706ff5555.
    odd[1] = 9; odd[2] = 8; odd[3] = 7; odd[4] = 6; odd[5] = -1;
    s.a = 'x'; s.b = 'y'; s.s = -2;
    s.c[0] = 0xAA; s.c[1] = 0xBB; s.c[2] = 0xCC; s.c[3] = 0xDD; s.c[4] = 0xEE;
    s.i = 0x01020304;
    // st has no filler; its last two bytes stay zero from static initialisation.
    st[0] = 1; st[1] = 2; st[2] = 3; st[3] = 4;
    show((unsigned char *)b4, 8);
    show((unsigned char *)odd, 8);
    show((unsigned char *)&s.a, 2);
    show(s.c, 5);
    show((unsigned char *)st, 6);
    // Printed as numbers, not bytes, so the byte order does not show.
    printf("%d %d\n", s.s, s.i);
}

int main(void)
{
    ranges();
    stores();
    return 0;
}
