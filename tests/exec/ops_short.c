/* Every operator on short: operands promote to int. */
// variant dsplocal: -dsplocal | -dsp
#include "check.h"

// Runs the ops.h operators on short and checks by hand where an int result differs from the value
// stored back.
#define T short
#define TNAME "short"
#define VALUES {0, 1, -1, 2, 7, -7, 300, -300, 0x1234, 32767, -32768, 0x5555, -0x5556, 255, -256}
// Even -32768 * -32768 is only 1073741824, which fits the promoted int.
#define SMALL(x) 1
#define EDGE(x) 0
#define DIV_OK(a, b) ((b) != 0)
#define WIDE 0
#include "ops.h"

int main(void)
{
    volatile short big = 32767, low = -32768, m1 = -1, seven = 7;
    short s;

    EQ(big + big, 65534);
    EQ(low * low, 1073741824);
    EQ(low * big, -1073709056);
    EQ(low / m1, 32768);
    EQ(low % seven, -1);
    EQ(big / -seven, -4681);
    EQ(-low, 32768);
    s = big; s++; EQ(s, -32768);
    s = low; s--; EQ(s, 32767);
    // 32767 * 32767 is 0x3fff0001, whose low 16 bits are 1.
    s = big; s *= big; EQ(s, 1);
    s = low; s /= m1; EQ(s, -32768);
    EQ((unsigned short)m1, 65535);
    run_ops();
    return done("ops_short");
}
