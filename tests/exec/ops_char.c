/* Every operator on signed char: operands promote to int, so sums and
   products of the extremes do not wrap until they are stored back. */
// variant dsplocal: -dsplocal | -dsp
#include "check.h"

#define T signed char
#define TNAME "char"
#define VALUES {0, 1, -1, 2, 7, -7, 13, 100, -100, 127, -128, 0x55, -0x56}
#define SMALL(x) 1
#define EDGE(x) 0
#define DIV_OK(a, b) ((b) != 0)
#define WIDE 0
#include "ops.h"

int main(void)
{
    volatile signed char big = 127, low = -128, m1 = -1, three = 3;
    signed char c;

    EQ(big + big, 254);
    EQ(low * low, 16384);
    EQ(low / m1, 128);
    EQ(low % three, -2);
    EQ(-low, 128);
    EQ(~big, -128);
    c = big; c++; EQ(c, -128);
    c = low; c--; EQ(c, 127);
    c = big; c += big; EQ(c, -2);
    c = low; c *= three; EQ(c, -128);
    EQ((unsigned char)low, 128);
    EQ(big > low, 1);
    EQ(m1 < 0, 1);
    run_ops();
    return done("ops_char");
}
