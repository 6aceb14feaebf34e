/* Multiplication made inline by the code generator at full optimization:
   by constants of every form it expands (powers of two, sums and
   differences of two powers, their negations, 16-bit factors, others),
   signed and unsigned, over values with high halves set; and by variables
   in a loop, where both factors live in registers. The products are
   printed; the host compiler made the expected output. */
#include <stdio.h>

static const unsigned values[] = {0u, 1u, 3u, 0x7FFFu, 0x8000u, 0xFFFFu, 0x10000u, 0x12345678u,
                                  0x7FFFFFFFu, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu};
#define NV (sizeof values / sizeof values[0])

#define BY(name, k)                                                             \
    static void by_##name(void)                                                 \
    {                                                                           \
        unsigned i, h = 0;                                                      \
        for (i = 0; i < NV; i++) {                                              \
            unsigned u = values[i] * (unsigned)(k);                             \
            int s = (int)(values[i] & 1u) * (int)(k);                               \
            h = h * 31u + u;                                                    \
            printf(" %x/%d", u, s);                                             \
        }                                                                       \
        printf(" : %s %x\n", #k, h);                                            \
    }
BY(0, 0) BY(1, 1) BY(2, 2) BY(3, 3) BY(5, 5) BY(7, 7) BY(8, 8) BY(10, 10) BY(12, 12)
BY(31, 31) BY(60, 60) BY(100, 100) BY(255, 255) BY(8000, 0x8000) BY(8001, 0x8001)
BY(ffff, 0xFFFF) BY(10001, 0x10001) BY(top, 0x80000000) BY(all, 0xFFFFFFFF) BY(m1, -1)
BY(m2, -2) BY(m3, -3) BY(m7, -7) BY(m100, -100) BY(m65535, -65535) BY(lcg, 1103515245)
BY(lcg2, 69069) BY(40000001, 0x40000001) BY(ffff0000, 0xFFFF0000)

static void (*const all[])(void) = {
    by_0,    by_1,    by_2,    by_3,     by_5,     by_7,        by_8,    by_10,   by_12,
    by_31,   by_60,   by_100,  by_255,   by_8000,  by_8001,     by_ffff, by_10001, by_top,
    by_all,  by_m1,   by_m2,   by_m3,    by_m7,    by_m100,     by_m65535, by_lcg, by_lcg2,
    by_40000001, by_ffff0000};

int main(void)
{
    unsigned i, j, sum = 0;
    int si, sj, ssum = 0;
    for (i = 0; i < sizeof all / sizeof all[0]; i++) all[i]();
    for (i = 0; i < NV; i++)
        for (j = 0; j < NV; j++) sum = sum * 7u + values[i] * values[j];
    for (si = -40000; si < 40000; si += 7919)
        for (sj = -300; sj < 300; sj += 97) ssum += si * sj;
    printf("%x %d\n", sum, ssum);
    return 0;
}
