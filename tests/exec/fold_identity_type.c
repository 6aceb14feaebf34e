/* An operation with a neutral constant (x + 0, x | 0, x ^ 0, x << 0,
   x * 1, x / 1) still has the type of the operation, not of x: with an
   unsigned constant a comparison against a negative value is unsigned, and
   a narrow operand is promoted (sizeof (c + 0) is sizeof (int)). */
#include <stdio.h>

int main(void) {
    short s = (short)0xE126;
    int x = 5;
    long long w = 7;
    char c = 1;
    unsigned short us = 3;
    printf("%d %d %d %d\n", (x + 0U) < s, (x - 0U) < s, (x | 0U) < s, (x ^ 0U) < s);
    printf("%d %d %d %d\n", (x << 0U) < s, (x * 1U) < s, (x / 1U) < s, (int)((x * 1U) - 6U > 0));
    /* The comparison from the reduced csmith program. */
    printf("%d\n", (int)(((0 != w) | 0UL) < s));
    printf("%u %u %u %u\n", (unsigned)sizeof(c + 0), (unsigned)sizeof(c << 0),
           (unsigned)sizeof(us * 1), (unsigned)sizeof(x + 0LL));
    /* Promoted, so unsigned short arithmetic is signed int arithmetic. */
    printf("%d %d\n", (us * 1) - 4 < 0, (us + 0) - 4 < 0);
    /* The fold still applies where the types agree. */
    printf("%d %d\n", (x + 0) < s, (w + 0) > s);
    return 0;
}
