/* Counting loops on x-- tested against 0, which the code generator reads
   from the flags of the subtraction: signed > 0 and <= 0, != 0 and == 0
   for signed and unsigned counters, with counts of 0, 1, many and negative
   ones, and the value after the loop. */
#include <stdio.h>

static int down_gt(int n)
{
    int k = 0;
    while (n-- > 0) k += 3;
    return k * 1000 + n;
}

static int down_le(int n)
{
    int k = 0;
    for (;;) {
        if (n-- <= 0) break;
        k++;
    }
    return k * 1000 + n;
}

static unsigned down_ne(unsigned n)
{
    unsigned k = 0;
    while (n--) k += 2;
    return k * 1000 + (n == 0xFFFFFFFFu);
}

static int down_eq(int n)
{
    int k = 0;
    for (;;) {
        if (n-- == 0) break;
        k++;
        if (k > 50) break;
    }
    return k * 1000 + n;
}

static unsigned down_ugt(unsigned n)
{
    unsigned k = 0;
    while (n-- > 0u) k++;
    return k;
}

int main(void)
{
    static const int counts[] = {0, 1, 2, 7, -1, -5, 40};
    int i;
    for (i = 0; i < 7; i++)
        printf("%d %d %u %d %u\n", down_gt(counts[i]), down_le(counts[i]), down_ne((unsigned)counts[i] & 63u),
               down_eq(counts[i]), down_ugt((unsigned)counts[i] & 127u));
    return 0;
}
