/* Every operator on unsigned char: operands promote to a signed int. */
// variant dsplocal: -dsplocal | -dsp
#include "check.h"

#define T unsigned char
#define TNAME "uchar"
#define VALUES {0, 1, 2, 7, 13, 100, 127, 128, 129, 200, 254, 255, 0x55, 0xaa}
#define SMALL(x) 1
#define EDGE(x) 0
#define DIV_OK(a, b) ((b) != 0)
#define WIDE 0
#include "ops.h"

int main(void)
{
    volatile unsigned char top = 255, half = 128, zero = 0, one = 1;
    unsigned char c;

    EQ(top + top, 510);
    EQ(zero - one, -1);          /* int arithmetic, not unsigned */
    EQ(top * top, 65025);
    EQ(-top, -255);
    EQ(~zero, -1);
    EQ(top / 7, 36);
    EQ(top % 7, 3);
    c = top; c++; EQ(c, 0);
    c = zero; c--; EQ(c, 255);
    c = half; c *= 3; EQ(c, 128);
    c = top; c += top; EQ(c, 254);
    EQ(zero - one < 0, 1);
    EQ(top > half, 1);
    run_ops();
    return done("ops_uchar");
}
