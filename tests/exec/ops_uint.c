/* Every operator on unsigned int: wrapping arithmetic, the large values
   above 2^31 in every operand position, unsigned division. */
// variant dsplocal: -dsplocal | -dsp
#include <limits.h>
#include "check.h"

// Instantiates ops.h for unsigned int after checking wraparound and division on operands with the
// top bit set, where a signed operation would give other answers.
#define T unsigned
#define TNAME "uint"
#define VALUES {0, 1, 2, 3, 7, 1000, 0xffff, 0x10000, 0x12345678, 0x7fffffff, \
                0x80000000, 0x80000001, 0xfffffffe, 0xffffffff, 0x55555555, 0xaaaaaaaa}
#define SMALL(x) 1
#define EDGE(x) 0
#define DIV_OK(a, b) ((b) != 0)
#define WIDE 0
#include "ops.h"

int main(void)
{
    volatile unsigned max = UINT_MAX, top = 0x80000000u, one = 1, zero = 0, seven = 7;
    unsigned x;

    EQ(max + one, 0);
    EQ(zero - one, UINT_MAX);
    EQ(top * 2u, 0);
    EQ(max * max, 1);
    // The full product is 0x100020001; reduction modulo 2^32 drops the leading 1.
    EQ(0x10001u * 0x10001u, 0x20001);
    EQ(max / seven, 613566756);
    EQ(max % seven, 3);
    EQ(max / top, 1);
    EQ(max % top, 0x7fffffff);
    EQ(top / max, 0);
    // The dividend is one less than the divisor, so the quotient is 0; read as signed, -2 / -1
    // would give 2.
    EQ((max - 1) / max, 0);
    EQ(max % (max - 1), 1);
    EQ(-one, UINT_MAX);
    EQ(~top, 0x7fffffff);
    EQ(top > 1u, 1);
    EQ(max >= top, 1);
    x = zero; x--; EQ(x, UINT_MAX);
    x = max; x++; EQ(x, 0);
    x = top; x /= 3; EQ(x, 0x2aaaaaaa);
    x = top; x %= 3; EQ(x, 2);
    run_ops();
    return done("ops_uint");
}
