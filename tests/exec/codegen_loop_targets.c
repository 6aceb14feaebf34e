/* Loops in main memory whose branch targets the code generator holds in
   registers: nested loops, if/else and continue/break inside, a loop that
   calls a function (the target needs a callee-saved register, and the
   callee's own loops use scratch ones), a loop entered by a jump into its
   middle (goto), a loop with so many live values that few registers stay
   free, and a do-while that runs once. */
// variant wa3: -workaround=3
// variant wa1: -workaround=1
#include <stdio.h>

static int table[64];

static int leaf(int n)
{
    int i, s = 0;
    for (i = 0; i < n; i++) s += i & 3 ? i : -i;
    return s;
}

static int nested(int n)
{
    int i, j, s = 0;
    for (i = 0; i < n; i++) {
        for (j = 0; j < n; j++) {
            if ((i ^ j) & 1) continue;
            if (j > i + 3) break;
            s += i * j;
        }
        if (i % 3 == 0) s -= i; else s += 2;
    }
    return s;
}

static int with_calls(int n)
{
    int i, s = 0;
    for (i = 0; i < n; i++) {
        if (i & 1) s += leaf(i);
        else s -= leaf(i / 2);
    }
    return s;
}

static int entered_by_goto(int n)
{
    int i = 0, s = 0;
    if (n > 5) goto middle;
    for (; i < n; i++) {
        s += 3;
    middle:
        s += i;
    }
    return s;
}

static unsigned crowded(unsigned x)
{
    unsigned a = x, b = x * 3, c = x ^ 5, d = x + 7, e = x >> 1, f = x << 2, g = ~x, h = x | 9;
    unsigned k = x & 0x55, l = x * 11, m = x - 13, o = x + 17, i;
    for (i = 0; i < 40; i++) {
        a += b ^ i; b += c; c ^= d + i; d += e; e -= f; f += g ^ a; g += h; h ^= k;
        k += l; l ^= m; m += o; o ^= a;
        if (a & 1) a = a * 5 + 1; else a >>= 1;
    }
    return a + b + c + d + e + f + g + h + k + l + m + o;
}

static int once(int n)
{
    int s = 0;
    do s += n; while (n-- > 100);
    return s;
}

int main(void)
{
    int i;
    for (i = 0; i < 64; i++) table[i] = i * i - 40;
    printf("%d %d %d\n", nested(0), nested(1), nested(20));
    printf("%d %d\n", with_calls(0), with_calls(15));
    printf("%d %d %d\n", entered_by_goto(3), entered_by_goto(6), entered_by_goto(9));
    printf("%u %u\n", crowded(1), crowded(0xDEADBEEF));
    printf("%d %d\n", once(5), once(103));
    for (i = 0; i < 64; i += 7) printf(" %d", table[i] + leaf(i));
    printf("\n");
    return 0;
}
