/* The local rewrites of the optimizer where they could go wrong (switch
   ranges and constant stores: opt_peephole_local.c): comparisons with 1,
   -1 and unsigned 0 at the extremes; operations with 0, 1, -1, powers of two and
   negative addends, through constants that propagation brings in; two
   constants applied one after the other, also when the first result is
   used again or the first operation changes its own operand; constant
   index parts moved into addresses, with negative indexes; conversions
   that undo each other; block copies out of const objects of odd sizes,
   straight and through pointers, into the middle of a struct. Each result is printed
   for many inputs; the output comes from the host compiler. */
// variant O3: -O=3
// variant small-copy: -clist-copy-stack=1 -clist-copy-pointer=2
#include <limits.h>
#include <stdio.h>
#include <string.h>

/* Comparisons with 1, -1 and 0, each in an if of its own. */
static int small_signed(int x)
{
    int r = 0;
    if (x >= 1) r |= 1;
    if (x < 1) r |= 2;
    if (x > -1) r |= 4;
    if (x <= -1) r |= 8;
    if (1 < x) r |= 16; /* constant first: swapped and the branch mirrored */
    if (-1 >= x) r |= 32;
    return r;
}

static int small_unsigned(unsigned u)
{
    int r = 0;
    if (u > 0) r |= 1;
    if (u <= 0) r |= 2;
    if (u >= 1) r |= 4;
    if (u < 1) r |= 8;
    if (0 < u) r |= 16;
    return r;
}

static int small_ll(long long x, unsigned long long u)
{
    int r = 0;
    if (x >= 1) r |= 1;
    if (x > -1) r |= 2;
    if (x <= -1) r |= 4;
    if (u > 0) r |= 8;
    if (u <= 0) r |= 16;
    if (u < 1) r |= 32;
    return r;
}

static void comparisons(void)
{
    static const int xs[] = {INT_MIN, INT_MIN + 1, -2, -1, 0, 1, 2, INT_MAX};
    static const unsigned us[] = {0, 1, 2, 0x80000000u, 0xFFFFFFFFu};
    static const long long ls[] = {LLONG_MIN, -0x100000000LL, -1, 0, 1, 0x100000000LL, LLONG_MAX};
    static const unsigned long long uls[] = {0, 1, 0x100000000ull, 0xFFFFFFFFFFFFFFFFull};
    int i, j;
    for (i = 0; i < 8; i++) printf("%d ", small_signed(xs[i]));
    printf("| ");
    for (i = 0; i < 5; i++) printf("%d ", small_unsigned(us[i]));
    printf("| ");
    for (i = 0; i < 7; i++)
        for (j = 0; j < 4; j++) printf("%d ", small_ll(ls[i], uls[j]));
    printf("\n");
}

/* Constants that reach an operation through propagation. */
static int by_constants(int x, unsigned u, int which)
{
    int zero = 0, one = 1, minus = -1, eight = 8, big = INT_MIN;
    unsigned ueight = 8, utop = 0x80000000u;
    switch (which) {
    case 0: return x * zero + x * one;
    case 1: return (x * minus) ^ (x / minus + 1);
    case 2: return (x >> 8) * eight;
    case 3: return x / eight; /* signed: rounds towards zero, stays a division */
    case 4: return x % eight;
    case 5: return (int)(u / ueight + u % ueight);
    case 6: return (int)(u / utop) + (int)(u % utop % 1000);
    case 7: return x + (-3) - (-5);
    case 8: return x >= 0 ? x + big : x; /* the most negative value has no negation */
    case 9: return (x - x) + ((x | zero) ^ (x >> zero)) + (x & zero) + ((x ^ zero) == (int)((unsigned)x << zero)) + (x >> 4 | zero);
    case 10: return x ? x / x + x % x : 7;
    case 11: return (int)(u * 16u);
    }
    return 0;
}

static long long by_constants_ll(long long x, unsigned long long u, int which)
{
    long long sixteen = 16, minus = -1;
    unsigned long long ueight = 8;
    switch (which) {
    case 0: return x * sixteen;
    case 1: return x * minus;
    case 2: return (long long)(u / ueight);
    case 3: return (long long)(u % ueight);
    case 4: return x / sixteen;
    }
    return 0;
}

static void constants(void)
{
    static const int xs[] = {INT_MIN + 8, -100, -9, -8, -7, -1, 0, 1, 7, 8, 9, 100, INT_MAX - 8};
    static const unsigned us[] = {0, 1, 7, 8, 9, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    static const long long ls[] = {-0x123456789LL, -17, -16, -1, 0, 1, 15, 16, 0x123456789LL};
    int i, w;
    for (w = 0; w < 12; w++) {
        for (i = 0; i < 13; i++) printf("%d ", by_constants(xs[i], us[i % 8], w));
        printf("\n");
    }
    for (w = 0; w < 5; w++) {
        for (i = 0; i < 9; i++)
            printf("%lld ", by_constants_ll(ls[i], (unsigned long long)ls[i], w));
        printf("\n");
    }
}

/* Two constants one after the other. */
static int assoc(int x, int which)
{
    int y;
    unsigned v = (unsigned)x;
    switch (which) {
    case 0: y = x + 3; return y + 4;
    case 1: y = x - 3; return y + 10;
    case 2: y = x + 3; return (y - 10) ^ y; /* y used again */
    case 3: v = v + 0x7FFFFFFFu; return (int)((v + 2u) >> 1);
    case 4: x = x + 1; return x + 2; /* the first changes its own operand */
    case 5: v = v * 3u; return (int)(v * 5u);
    case 6: y = x & 0xF0; return y & 0x3C;
    case 7: y = x | 1; return y | 6;
    case 8: y = x ^ 5; return y ^ 3;
    }
    return 0;
}

static int elements[16] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};

static int indexes(int i, const int *p)
{
    int local[8];
    int k;
    for (k = 0; k < 8; k++) local[k] = k * k - 3;
    return elements[i + 1] + elements[i - 1] * 2 + local[i + 2] * 3 + p[i + 3] * 5 + p[i - 2] * 7 +
           local[(i + 1) * 2 - 5];
}

static int pointers(const int *p, int i)
{
    const int *q = p + 2;
    const int *r = q + 3; /* two constant steps */
    return r[i] + *(q + i + 1);
}

static void sums(void)
{
    static const int xs[] = {INT_MIN + 20, -1000, -5, -4, -3, -1, 0, 1, 3, 1000, INT_MAX - 20};
    int i, w;
    for (w = 0; w < 9; w++) {
        for (i = 0; i < 11; i++) printf("%d ", assoc(xs[i], w));
        printf("\n");
    }
    for (i = 2; i < 6; i++) printf("%d ", indexes(i, elements + 6));
    for (i = -2; i < 3; i++) printf("%d ", pointers(elements + 4, i));
    printf("\n");
}

static int round_trip(signed char c, unsigned short s, int i, const char *base, unsigned off)
{
    int a = (signed char)(int)c;
    int b = (unsigned short)(unsigned int)s;
    int d = (short)(long long)i;
    return a + b * 3 + d * 5 + base[(long)off] + base[(long long)off + 1];
}

static void conversions(void)
{
    static const char text[] = "0123456789";
    printf("%d %d %d\n", round_trip(-128, 65535, 70000, text, 3), round_trip(127, 0, -70000, text, 0),
           round_trip(-1, 32768, -32769, text, 8));
}

struct inner {
    short h;
    char name[7];
};

struct outer {
    char tag;
    struct inner in;
    int tail[3];
};

static const struct inner model = {-3, "abcdef"};
static const int table[9] = {1, -2, 3, -4, 5, -6, 7, -8, 0x7FFFFFFF};

static void copy_out(struct inner *dst, int *words)
{
    *dst = model;
    memcpy(words, table, sizeof table);
}

static void copies(void)
{
    int six[6] = {6, 5, 4, 3, 2, 1};
    int seven[7] = {-1, -2, -3, -4, -5, -6, -7};
    char text[7] = "tarn!";
    char seven_chars[7] = {1, 2, 3, 4, 5, 6, 7};
    struct outer o;
    struct inner in;
    int words[9];
    int i;
    memset(&o, 0, sizeof o);
    o.in = model;
    copy_out(&in, words);
    for (i = 0; i < 6; i++) printf("%d ", six[i]);
    for (i = 0; i < 7; i++) printf("%d ", seven[i]);
    printf("%s ", text);
    for (i = 0; i < 7; i++) printf("%d", seven_chars[i]);
    printf(" %d %d %s %d %s ", o.tag, o.in.h, o.in.name, in.h, in.name);
    for (i = 0; i < 9; i++) printf("%d ", words[i]);
    printf("\n");
}

int main(void)
{
    comparisons();
    constants();
    sums();
    conversions();
    copies();
    return 0;
}
