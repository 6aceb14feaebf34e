/* Equality compares of signed chars and shorts loaded from memory, which
   the code generator makes on the zero-extended loads: equal and unequal
   negative values, a char against a short of the same value (which must
   keep the sign extension), and constants inside and outside the narrow
   range. */
#include <stdio.h>

static signed char cs[] = {0, 1, -1, 127, -128, 100, -100, -1};
static signed char cs2[] = {0, 2, -1, 127, -128, 99, -100, 1};
static short ss[] = {0, 1, -1, 32767, -32768, 100, -100, 255};

static int count_equal_chars(const signed char *a, const signed char *b, int n)
{
    int i, k = 0;
    for (i = 0; i < n; i++)
        if (a[i] == b[i]) k = k * 2 + 1; else k *= 2;
    return k;
}

static int find(const short *a, int n, const short *want)
{
    int i;
    for (i = 0; i < n; i++)
        if (a[i] == *want) return i;
    return -1;
}

static int mixed(const signed char *c, const short *s, int n)
{
    int i, k = 0;
    for (i = 0; i < n; i++) k = k * 2 + (c[i] == s[i]);
    return k;
}

static int constants(const signed char *c, int n)
{
    int i, k = 0;
    for (i = 0; i < n; i++)
        k += (c[i] == -1) + 2 * (c[i] == 127) + 4 * (c[i] != 100) + 8 * (c[i] == 255) + 16 * (c[i] == -128);
    return k;
}

int main(void)
{
    int i;
    printf("%d %d\n", count_equal_chars(cs, cs2, 8), count_equal_chars(cs + 1, cs, 7));
    for (i = 0; i < 8; i++) printf("%d ", find(ss, 8, &ss[i]));
    printf("%d\n", find(ss, 4, &ss[7]));
    printf("%d %d\n", mixed(cs, ss, 8), constants(cs, 8));
    return 0;
}
