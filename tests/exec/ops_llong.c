/* Every operator on long long: the 64-bit sequences and run-time
   routines, carries across the halves, signed 64-bit division. */
#define CHECK_64
#include <limits.h>
#include "check.h"

/* Sets up ops.h for signed 64-bit values, then checks carries, borrows and divisions with known
   answers before run_ops folds every pair of table values into the printed sums. */
#define T long long
#define TNAME "llong"
#define VALUES {0LL, 1LL, -1LL, 7LL, -7LL, 0xffffffffLL, 0x100000000LL, -0x100000000LL, \
                0x7fffffffLL, -0x80000000LL, 0x123456789abcdefLL, 3037000499LL, -3037000499LL, \
                LLONG_MAX, LLONG_MIN, 0x5555555555555555LL}
/* 3037000499 squared is 9223372030926249001, just below LLONG_MAX; the square of 3037000500 is
   already above it. */
#define SMALL(x) ((x) < 3037000500LL && (x) > -3037000500LL)
#define EDGE(x) ((x) == LLONG_MIN || (x) == LLONG_MAX)
#define DIV_OK(a, b) ((b) != 0 && !((a) == LLONG_MIN && (b) == -1LL))
/* Each result is folded as two 32-bit halves, so a wrong carry into the high half alters the sum
   too. */
#define WIDE 1
#include "ops.h"

int main(void)
{
    volatile long long max = LLONG_MAX, min = LLONG_MIN, low = 0xffffffffLL, m1 = -1, ten = 10;
    long long x;

    EQ64(low + 1, 0x100000000LL);
    EQ64(-low, -0xffffffffLL);
    EQ64(low * 0x10000LL, 0xffffffff0000LL);
    /* The product exceeds LLONG_MAX, so the cast moves the multiplication to unsigned. */
    EQ64((unsigned long long)low * low, 0xfffffffe00000001ULL);
    EQ64(0x100000000LL - 1 - low, 0);
    EQ64(max / ten, 922337203685477580LL);
    EQ64(max % ten, 7);
    EQ64(min / ten, -922337203685477580LL);
    EQ64(min % ten, -8);
    EQ64(min / -ten, 922337203685477580LL);
    EQ64(min % max, -1);
    EQ64(m1 * 3037000499LL * 3037000499LL, -9223372030926249001LL);
    EQ64(~min, LLONG_MAX);
    EQ(min < max, 1);
    EQ(m1 < low, 1);
    EQ(-low < m1, 1);
    EQ(!(min & low), 1);
    x = low; x++; EQ64(x, 0x100000000LL);
    x = 0x100000000LL; x--; EQ64(x, 0xffffffffLL);
    x = 0x123456789abcdefLL; x /= -0x10000LL; EQ64(x, -0x123456789abLL);
    run_ops();
    return done("ops_llong");
}
