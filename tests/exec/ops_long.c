/* Every operator on long (32 bits on this target, as on the host's
   32-bit mode). */
// variant dsplocal: -dsplocal | -dsp
#include <limits.h>
#include "check.h"

#define T long
#define TNAME "long"
#define VALUES {0L, 1L, -1L, 3L, -3L, 1000L, -65536L, 46340L, -46340L, 0x7654321L, \
                LONG_MAX, LONG_MIN, LONG_MAX - 2, LONG_MIN + 2, 0x33333333L}
#define SMALL(x) ((x) < 46341L && (x) > -46341L)
#define EDGE(x) ((x) == LONG_MIN || (x) == LONG_MAX)
#define DIV_OK(a, b) ((b) != 0 && !((a) == LONG_MIN && (b) == -1L))
#define WIDE 0
#include "ops.h"

int main(void)
{
    volatile long max = LONG_MAX, min = LONG_MIN, three = 3;
    long x;

    EQ(max / three, 715827882L);
    EQ(max % three, 1L);
    EQ(min / three, -715827882L);
    EQ(min % three, -2L);
    EQ(min / -three, 715827882L);
    EQ(-three * 1000L, -3000L);
    EQ(min < max, 1);
    x = min; x /= max; EQ(x, -1L);
    x = -7; x %= three; EQ(x, -1L);
    run_ops();
    return done("ops_long");
}
