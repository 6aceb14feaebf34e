/* Signed compares that the code generator makes in the short form because
   the difference cannot overflow (both values non-negative, or both within
   -2^30 .. 2^30-1), next to look-alikes that must keep the exact form: a
   sum that wraps as unsigned, a masked value with the sign bit, shifted
   negative values compared with large ones, a parameter. The values sit at
   the edges where an overflowing difference would give the wrong order. */
#include <stdio.h>

static volatile int sink;

static int count_up(int limit)
{
    int i, n = 0;
    for (i = 0; i < 2000000000 && n < limit; i += 400000000) n++;
    return n;
}

static int nonneg_pair(unsigned a, unsigned b)
{
    int x = (int)(a >> 1), y = (int)(b & 0x7FFFFFFFu);
    return (x < y) * 4 + (x <= y) * 2 + (x > y);
}

static int half_pair(signed char c, short s, int big)
{
    int x = c, y = s, z = big >> 2, w = big >> 1;
    return (x < y) * 8 + (z < x) * 4 + (w >= y) * 2 + (z > w);
}

static int wraps(unsigned a)
{
    int x = (int)(a + 0x7FFFFFF0u), y = (int)(a & 0x80000001u);
    return (x < 5) * 4 + (y < 1) * 2 + (x > y);
}

static int mixed(int p, unsigned a)
{
    int n = (int)(a >> 1), h = p >> 1;
    return (n < h) * 2 + (h <= n);
}

static int modded(int v)
{
    int r = v % 1000, q = (v & 0xFFFF) / 3;
    return (r < q) * 2 + (r > -1000);
}

int main(void)
{
    static const unsigned words[] = {0u, 1u, 0x3FFFFFFFu, 0x40000000u, 0x7FFFFFFEu,
                                     0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    static const int ints[] = {0, 1, -1, 1000, -1000, 0x3FFFFFFF, -0x40000000,
                               0x7FFFFFFF, -0x7FFFFFFF - 1};
    unsigned i, j;
    printf("%d %d %d\n", count_up(0), count_up(3), count_up(100));
    for (i = 0; i < 8; i++) {
        for (j = 0; j < 8; j++) printf("%d", nonneg_pair(words[i], words[j]));
        printf(" %d", wraps(words[i]));
        for (j = 0; j < 9; j++) printf(" %d", mixed(ints[j], words[i]));
        printf("\n");
    }
    for (i = 0; i < 9; i++) {
        printf("%d %d %d %d\n", half_pair((signed char)ints[i], (short)ints[i], ints[i]),
               half_pair(-128, 32767, ints[i]), half_pair(127, -32768, ints[i]), modded(ints[i]));
    }
    sink = 0;
    return 0;
}
