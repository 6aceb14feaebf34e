/* Every operator on unsigned short: operands promote to a signed int. */
// variant dsplocal: -dsplocal | -dsp
#include "check.h"

// Exercises ops.h on unsigned short, whose arithmetic is done in signed int.
#define T unsigned short
#define TNAME "ushort"
#define VALUES {0, 1, 2, 7, 300, 0x1234, 32767, 32768, 32769, 40000, 65534, 65535, 0x5555, 0xaaaa}
// 65535 * 65535 would overflow the promoted int, so larger values skip +, - and *.
#define SMALL(x) ((x) < 46341)
#define EDGE(x) 0
#define DIV_OK(a, b) ((b) != 0)
#define WIDE 0
#include "ops.h"

int main(void)
{
    volatile unsigned short top = 65535, half = 32768, zero = 0, one = 1;
    unsigned short s;

    EQ(top + top, 131070);
    EQ(zero - one, -1);
    EQ(half * 2, 65536);
    EQ(-top, -65535);
    EQ(~zero, -1);
    EQ(top / 10, 6553);
    EQ(top % 10, 5);
    s = top; s++; EQ(s, 0);
    s = zero; s--; EQ(s, 65535);
    // 65535 * 32768 is 0x7fff8000, just inside int; its low half is 32768.
    s = top; s *= half; EQ(s, 32768);
    EQ(top > half, 1);
    EQ((short)top, -1);
    run_ops();
    return done("ops_ushort");
}
