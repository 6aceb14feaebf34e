/* Division and remainder: every sign combination (the quotient rounds
   toward zero, the remainder takes the dividend's sign), unsigned values
   and divisors above 2^31 (where a remainder register that reads negative
   must not be corrected), constant divisors that are powers of two, and
   the narrow types. Each result is also checked by q*b + r == a and
   |r| < |b|. */
// variant dsplocal: -dsplocal | -dsp
// variant hwmodu: -hwmodu
// variant hwmodu-dsplocal: -hwmodu -dsplocal | -dsp
#include <limits.h>
#include "check.h"

// Checks division and remainder against rows of a, b, quotient and remainder, then against
// identities that need no stored answer. The two table functions repeat each row with the compound
// operators, and the unsigned one also divides as unsigned long. The later functions cover pairs
// of bit patterns, constant divisors and promoted narrow operands. Results gather in the shared
// check counters, and main returns what done gives.
struct sdiv { int a, b, q, r; };
struct udiv { unsigned a, b, q, r; };

// No row may divide INT_MIN by -1, because the quotient 2147483648 does not fit in int; INT_MIN +
// 1 is the nearest dividend that does.
static const struct sdiv signed_cases[] = {
    {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1},
    {6, 3, 2, 0}, {-6, 3, -2, 0}, {1, 7, 0, 1}, {-1, 7, 0, -1}, {0, -5, 0, 0},
    {INT_MAX, 1, INT_MAX, 0}, {INT_MIN, 1, INT_MIN, 0}, {INT_MIN, 2, -1073741824, 0},
    {INT_MIN, -2, 1073741824, 0}, {INT_MIN, INT_MAX, -1, -1}, {INT_MAX, INT_MIN, 0, INT_MAX},
    {INT_MIN, INT_MIN, 1, 0}, {INT_MIN + 1, -1, INT_MAX, 0}, {INT_MIN, 3, -715827882, -2},
    {-1000000007, 10, -100000000, -7}, {1000000007, -10, -100000000, 7},
    {-65536, 65535, -1, -1}, {123456789, -9876, -12500, 6789},
};

static const struct udiv unsigned_cases[] = {
    {7, 2, 3, 1}, {0xffffffffu, 1, 0xffffffffu, 0}, {0xffffffffu, 2, 0x7fffffffu, 1},
    {0xffffffffu, 0xffffffffu, 1, 0}, {0xfffffffeu, 0xffffffffu, 0, 0xfffffffeu},
    {0xffffffffu, 0xfffffffeu, 1, 1}, {0x80000000u, 0x80000001u, 0, 0x80000000u},
    {0x80000001u, 0x80000000u, 1, 1}, {0xffffffffu, 0x80000000u, 1, 0x7fffffffu},
    {0xc0000000u, 0x80000001u, 1, 0x3fffffffu}, {0x90000000u, 0x8fffffffu, 1, 1},
    {0x7fffffffu, 0x80000000u, 0, 0x7fffffffu}, {0xfffffffdu, 3, 0x55555554u, 1},
    {0xdeadbeefu, 0x10000u, 0xdeadu, 0xbeefu}, {0xdeadbeefu, 0xbeefu, 0x12a90u, 0x227fu},
    {1, 0xffffffffu, 0, 1}, {0, 0x80000000u, 0, 0}, {0xa0000000u, 0x50000000u, 2, 0},
    {0xa0000001u, 0x50000000u, 2, 1}, {0xf0000000u, 0xa0000000u, 1, 0x50000000u},
};

static void signed_table(void)
{
    int i;
    for (i = 0; i < (int)(sizeof signed_cases / sizeof signed_cases[0]); i++) {
        const struct sdiv *c = &signed_cases[i];
        int a = c->a, b = c->b, q = a / b, r = a % b, x;
        EQ(q, c->q);
        EQ(r, c->r);
        // The identity is computed in unsigned, where wrapping is defined; for -7 / 2 it is -3 * 2
        // + -1, which wraps back to the bits of -7.
        EQ((unsigned)q * (unsigned)b + (unsigned)r, (unsigned)a);
        // A zero remainder has no sign, so it is accepted for a negative dividend too.
        CHECK(r == 0 || (r < 0) == (a < 0));
        x = a; x /= b; EQ(x, c->q);
        x = a; x %= b; EQ(x, c->r);
    }
}

static void unsigned_table(void)
{
    int i;
    for (i = 0; i < (int)(sizeof unsigned_cases / sizeof unsigned_cases[0]); i++) {
        const struct udiv *c = &unsigned_cases[i];
        unsigned a = c->a, b = c->b, q = a / b, r = a % b, x;
        unsigned long la = a, lb = b;
        EQ(q, c->q);
        EQ(r, c->r);
        EQ(q * b + r, a);
        CHECK(r < b);
        // The same row divided as unsigned long, which must agree with the unsigned int results.
        EQ(la / lb, c->q);
        EQ(la % lb, c->r);
        x = a; x /= b; EQ(x, c->q);
        x = a; x %= b; EQ(x, c->r);
    }
}

/* Every pair of a few values, checked by the identities alone. */
static void identities(void)
{
    // The list must not contain 0, since each entry also serves as a divisor.
    static const unsigned v[] = {1, 2, 3, 10, 0xffff, 0x10001, 0x7fffffff, 0x80000000,
                                 0x80000001, 0xaaaaaaaa, 0xfffffffe, 0xffffffff};
    int n = (int)(sizeof v / sizeof v[0]), i, j;
    for (i = 0; i < n; i++)
        for (j = 0; j < n; j++) {
            unsigned a = v[i], b = v[j], q = a / b, r = a % b;
            // The same bits read as signed, so 0xffffffff also tests -1 and 0x80000000 tests
            // INT_MIN.
            int sa = (int)a, sb = (int)b, sq, sr;
            check_count++;
            if (q * b + r != a || r >= b)
                printf("FAIL unsigned %x / %x: q %x r %x\n", a, b, q, r), check_failures++;
            // This pair overflows int, which is undefined and may trap, so it is skipped before
            // the signed division and is not counted.
            if (sa == INT_MIN && sb == -1)
                continue;
            sq = sa / sb;
            sr = sa % sb;
            check_count++;
            // The magnitudes are compared as unsigned because negating INT_MIN in int would
            // overflow; -(unsigned)INT_MIN is 0x80000000, its true magnitude.
            if ((unsigned)sq * (unsigned)sb + (unsigned)sr != a ||
                (sr != 0 && (sr < 0) != (sa < 0)) ||
                (sr < 0 ? -(unsigned)sr : (unsigned)sr) >= (sb < 0 ? -(unsigned)sb : (unsigned)sb))
                printf("FAIL signed %d / %d: q %d r %d\n", sa, sb, sq, sr), check_failures++;
        }
}

static void constant_divisors(void)
{
    volatile int m = -7, p = 7, big = INT_MIN + 3;
    volatile unsigned u = 0xfffffff9u;

    // A plain arithmetic shift would round -7 / 2 down to -4, so a negative dividend needs a
    // correction to reach -3 with remainder -1.
    EQ(m / 2, -3); EQ(m % 2, -1);
    EQ(m / 4, -1); EQ(m % 4, -3);
    EQ(m / 8, 0); EQ(m % 8, -7);
    EQ(p / 4, 1); EQ(p % 4, 3);
    EQ(m / -4, 1); EQ(m % -4, -3);
    // big is -2147483645; -32767 * 65536 is -2147418112, which leaves -65533.
    EQ(big / 65536, -32767); EQ(big % 65536, -65533);
    EQ(big / 1, INT_MIN + 3); EQ(big % 1, 0);
    EQ(m / 3, -2); EQ(m % 3, -1);
    EQ(m / 10, 0); EQ(m / -1, 7);
    // u has the same bits as -7, so a signed division would give -3 here instead of 0x7ffffffc.
    EQ(u / 2, 0x7ffffffcu); EQ(u % 2, 1);
    EQ(u / 16, 0x0fffffffu); EQ(u % 16, 9);
    // The divisor is 2^31, so the quotient is the top bit and the remainder the other 31 bits.
    EQ(u / 0x80000000u, 1); EQ(u % 0x80000000u, 0x7ffffff9u);
    EQ(u / 10, 429496728u); EQ(u % 10, 9);
    EQ(u / 1, 0xfffffff9u);
}

static void narrow_types(void)
{
    volatile signed char c = -128, cm = -3;
    volatile unsigned char uc = 250, ud = 7;
    volatile short s = -32768, sm = -1;
    volatile unsigned short us = 65535, ud16 = 256;
    signed char x;

    EQ(c / cm, 42); EQ(c % cm, -2);
    EQ(uc / ud, 35); EQ(uc % ud, 5);
    // Both operands promote to int, so the quotient 32768 is kept although it does not fit in a
    // short.
    EQ(s / sm, 32768); EQ(s % sm, 0);
    EQ(us / ud16, 255); EQ(us % ud16, 255);
    x = c; x /= -1; EQ(x, -128);   /* 128 does not fit back */
    // The remainder follows the dividend: 100 = -33 * -3 + 1, so it is positive despite the
    // negative divisor.
    x = 100; x %= cm; EQ(x, 1);
}

int main(void)
{
    signed_table();
    unsigned_table();
    identities();
    constant_divisors();
    narrow_types();
    return done("divmod");
}
