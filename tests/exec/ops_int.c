/* Every operator on int, with the extremes; sums and products that would
   overflow are left out. */
// variant dsplocal: -dsplocal | -dsp
#include <limits.h>
#include "check.h"

// Configures ops.h for int; the macros must precede its inclusion, because its value table and
// functions are built from them. Fixed cases with known answers are checked first, then run_ops
// prints a checksum for each operator.
#define T int
#define TNAME "int"
#define VALUES {0, 1, -1, 2, 7, -7, 1000, -1000, 46340, -46340, 0x12345678, \
                INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1, 0x55555555, -0x55555556}
// 46340 * 46340 is 2147395600 and still fits, while 46341 squared is 2147488281, above INT_MAX.
#define SMALL(x) ((x) < 46341 && (x) > -46341)
#define EDGE(x) ((x) == INT_MIN || (x) == INT_MAX)
#define DIV_OK(a, b) ((b) != 0 && !((a) == INT_MIN && (b) == -1))
#define WIDE 0
#include "ops.h"

int main(void)
{
    volatile int max = INT_MAX, min = INT_MIN, m1 = -1, seven = 7, zero = 0;
    int x;

    EQ(max + min, -1);
    EQ(min + 1 - 1, INT_MIN);
    EQ(max / seven, 306783378);
    EQ(min / seven, -306783378);
    EQ(min % seven, -2);
    EQ(max % -seven, 1);
    EQ(min / -max, 1);
    EQ(min % max, -1);
    EQ(-max, INT_MIN + 1);
    EQ(~zero, -1);
    EQ(~min, INT_MAX);
    EQ(46340 * -46340, -2147395600);
    // The halving comes first, giving -1073741824, so negating it stays in range.
    EQ(min / 2 * m1, 1073741824);
    EQ(!min, 0);
    EQ(!zero, 1);
    EQ(min && zero, 0);
    EQ(zero || min, 1);
    x = max; x--; EQ(x, 2147483646);
    x = min; x++; EQ(x, -2147483647);
    x = 0x12345678; x &= 0xff00ff; EQ(x, 0x340078);
    x = 0x12345678; x ^= -1; EQ(x, ~0x12345678);
    run_ops();
    return done("ops_int");
}
