/* Every operator on unsigned long long: wrapping 64-bit arithmetic,
   division by divisors above 2^32 and above 2^63. */
#define CHECK_64
#include <limits.h>
#include "check.h"

/* Applies the ops.h operators to unsigned 64-bit values, after fixed checks of wraparound and of
   quotients and remainders whose divisors need more than 32 bits. */
#define T unsigned long long
#define TNAME "ullong"
#define VALUES {0ULL, 1ULL, 3ULL, 0xffffffffULL, 0x100000000ULL, 0x100000001ULL, \
                0x123456789abcdefULL, 0x8000000000000000ULL, 0x8000000000000001ULL, \
                0xfffffffffffffffeULL, ULLONG_MAX, 0xaaaaaaaaaaaaaaaaULL}
#define SMALL(x) 1
#define EDGE(x) 0
#define DIV_OK(a, b) ((b) != 0)
#define WIDE 1
#include "ops.h"

int main(void)
{
    volatile unsigned long long max = ULLONG_MAX, top = 0x8000000000000000ULL, one = 1, three = 3;
    unsigned long long x;

    EQ64(max + one, 0);
    EQ64(0 - one, ULLONG_MAX);
    EQ64(max * max, 1);
    EQ64(max / three, 0x5555555555555555ULL);
    EQ64(max % 10, 5);
    EQ64(max / top, 1);
    EQ64(max % top, 0x7fffffffffffffffULL);
    /* 0x7fffffff * 0x100000001 is 0x7fffffff7fffffff, which leaves the remainder 0x80000001
       checked next. */
    EQ64(top / 0x100000001ULL, 0x7fffffffULL);
    EQ64(top % 0x100000001ULL, 0x80000001ULL);
    /* 2^64 - 1 factors into (2^32 - 1) * (2^32 + 1), so this division is exact. */
    EQ64(max / 0xffffffffULL, 0x100000001ULL);
    EQ(top > max / 2, 1);
    EQ(one < top, 1);
    x = 0; x--; EQ64(x, ULLONG_MAX);
    x = top; x /= three; EQ64(x, 0x2aaaaaaaaaaaaaaaULL);
    run_ops();
    return done("ops_ullong");
}
