/* Every operator on unsigned long. */
// variant gpulocal: -gpulocal
#include <limits.h>
#include "check.h"

// Feeds unsigned long to ops.h, with fixed checks whose expected values rely on a 32-bit long.
#define T unsigned long
#define TNAME "ulong"
#define VALUES {0UL, 1UL, 5UL, 1000UL, 0xfffeUL, 0x7ffffffeUL, 0x80000000UL, \
                0xc0000000UL, 0xfffffffdUL, ULONG_MAX, 0x33333333UL, 0xccccccccUL}
#define SMALL(x) 1
#define EDGE(x) 0
#define DIV_OK(a, b) ((b) != 0)
#define WIDE 0
#include "ops.h"

int main(void)
{
    volatile unsigned long max = ULONG_MAX, big = 0xc0000000UL, five = 5;

    EQ(max / five, 858993459UL);
    EQ(max % five, 0UL);
    EQ(big / five, 644245094UL);
    EQ(big % five, 2UL);
    EQ(max / big, 1UL);
    EQ(max % big, 0x3fffffffUL);
    // The full product 0x3c0000000 loses its bits above 31, which happens to give back the value
    // of big.
    EQ(big * five, 0xc0000000UL);
    EQ(big + big, 0x80000000UL);
    run_ops();
    return done("ops_ulong");
}
