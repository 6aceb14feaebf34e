/* Accesses through p++ and p-- that the code generator makes through p
   before the step: loads and stores of chars, shorts and ints, a copy loop
   with both pointers stepping, a pointer read again after the loop, and a
   step whose old value is used once more (which must keep the copy). */
#include <stdio.h>

static unsigned char bytes[] = {1, 2, 250, 4, 5, 0};
static short shorts[] = {-1, 300, -32768, 32767, 7};
static int ints[] = {10, -20, 30, -40, 50};
static int out[5];

static unsigned sum_bytes(const unsigned char *p)
{
    unsigned s = 0, c;
    while ((c = *p++) != 0) s = s * 3 + c;
    return s;
}

static int sum_shorts(const short *p, int n)
{
    int s = 0;
    while (n-- > 0) s = s * 5 + *p++;
    return s;
}

static const int *copy_back(int *d, const int *s, int n)
{
    s += n;
    while (n-- > 0) *d++ = *--s;
    return s;
}

static int keeps_old(const int *p)
{
    const int *q = p++;
    return *q * 100 + *p + (int)(p - q);
}

static int down(const int *p, int n)
{
    int s = 0;
    p += n - 1;
    while (n-- > 0) s = s * 2 - *p--;
    return s;
}

int main(void)
{
    int i;
    const int *e;
    printf("%u %d\n", sum_bytes(bytes), sum_shorts(shorts, 5));
    e = copy_back(out, ints, 5);
    for (i = 0; i < 5; i++) printf("%d ", out[i]);
    printf("%d %d %d\n", (int)(e - ints), keeps_old(ints + 1), down(ints, 5));
    return 0;
}
