/* Division and remainder by constants, made inline at full optimization
   (the divider for the quotient, shifts and adds or one 16-bit product
   pair for quotient * divisor): signed and unsigned, positive and negative
   divisors, powers of two (a mask for unsigned remainders), 16-bit and
   larger divisors, over dividends with the sign bit and at the extremes. */
#include <stdio.h>

static const unsigned values[] = {0u, 1u, 5u, 99u, 1000u, 0x7FFFu, 0xFFFFu, 0x10000u,
                                  0x12345678u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u,
                                  0xDEADBEEFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
#define NV (sizeof values / sizeof values[0])

#define BY(name, k)                                                                   \
    static void by_##name(void)                                                       \
    {                                                                                 \
        unsigned i;                                                                   \
        for (i = 0; i < NV; i++) {                                                    \
            unsigned u = values[i];                                                   \
            int s = (int)values[i];                                                   \
            if ((k) == -1 && s == -2147483647 - 1) s = 0;                             \
            printf(" %x,%x,%d,%d", u % (unsigned)(k), u / (unsigned)(k), s % (int)(k), \
                   s / (int)(k));                                                     \
        }                                                                             \
        printf(" : %s\n", #k);                                                        \
    }
BY(1, 1) BY(2, 2) BY(3, 3) BY(5, 5) BY(7, 7) BY(10, 10) BY(12, 12) BY(16, 16) BY(100, 100)
BY(1000, 1000) BY(10000, 10000) BY(65535, 65535) BY(65536, 65536) BY(65537, 65537)
BY(100000, 100000) BY(big, 0x40000000) BY(m1, -1) BY(m2, -2) BY(m3, -3) BY(m10, -10)
BY(m65536, -65536)

int main(void)
{
    by_1(); by_2(); by_3(); by_5(); by_7(); by_10(); by_12(); by_16(); by_100();
    by_1000(); by_10000(); by_65535(); by_65536(); by_65537(); by_100000(); by_big();
    by_m1(); by_m2(); by_m3(); by_m10(); by_m65536();
    return 0;
}
