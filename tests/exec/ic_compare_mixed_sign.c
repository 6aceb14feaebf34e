/* Comparisons of a signed operand with an unsigned constant that also fits
   the signed type: the usual conversions compare them as unsigned, so a
   negative value is greater than 1U. Unsigned operands against small
   signed constants and the narrow types are checked alongside. */
// variant dsplocal: -dsplocal | -dsp
#include <stdio.h>

static volatile int vi[] = {-2, -1, 0, 1, 2, 0x7fffffff};
static volatile signed char vc[] = {-128, -1, 0, 1, 127};
static volatile short vs[] = {-32768, -1, 0, 1, 32767};
static volatile unsigned vu[] = {0, 1, 2, 0x80000000u, 0xffffffffu};
static volatile long long vl[] = {-5, 0, 1, 3};

int main(void)
{
    unsigned bits = 0;
    int i, n = 0;
    for (i = 0; i < 6; i++) {
        int x = vi[i];
        bits = bits << 4 | (x > 1U) << 3 | (x < 2U) << 2 | (x >= 1U) << 1 | (x == 0xffffffffu);
        n += (x & 0xff) <= 200U;
    }
    printf("%08x %d\n", bits, n);
    bits = 0;
    for (i = 0; i < 5; i++) {
        bits = bits << 3 | (vc[i] > 1U) << 2 | (vs[i] < 1U) << 1 | (vs[i] != 0xffffu);
        bits = bits << 2 | (vu[i] > 1) << 1 | (vu[i] < 2);
    }
    printf("%08x\n", bits);
    bits = 0;
    for (i = 0; i < 4; i++) bits = bits << 2 | (vl[i] > 1ULL) << 1 | (vl[i] < 2U);
    printf("%02x\n", bits);
    return 0;
}
