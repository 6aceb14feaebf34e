/* Branch targets at every alignment: unrolled branch ladders whose arms
   differ in length, so that labels fall on both halves of a long word,
   loops whose bodies grow one statement at a time, and jumps long enough
   that branch and label lie in different 256-byte blocks, forwards and
   backwards. Each result is compared with a plain loop computing the same
   value. The variants build the same code under each workaround mask and
   in local memory. */
// variant wa0: -workaround=0
// variant wa1: -workaround=1
// variant wa2: -workaround=2
// variant wa3: -workaround=3
// variant wa4: -workaround=4
// variant wa5: -workaround=5
// variant wa6: -workaround=6
// variant dsplocal: -dsplocal | -dsp
#include "check.h"

static unsigned reference(unsigned v, int steps)
{
    unsigned acc = 1;
    int k;
    for (k = 0; k < steps; k++) {
        if (v >> k & 1)
            acc += k * 3 + 1;
        else
            acc ^= k;
        if (k % 3 == 0)
            acc = acc << 1 | acc >> 31;
    }
    return acc;
}

#define STEP(k)                                                   \
    if (v >> (k) & 1)                                             \
        acc += (k) * 3 + 1;                                       \
    else                                                          \
        acc ^= (k);                                               \
    if ((k) % 3 == 0)                                             \
        acc = acc << 1 | acc >> 31;

/* One long function: its branches reach across many 256-byte blocks. */
static unsigned ladder(unsigned v)
{
    unsigned acc = 1;
    STEP(0) STEP(1) STEP(2) STEP(3) STEP(4) STEP(5) STEP(6) STEP(7)
    STEP(8) STEP(9) STEP(10) STEP(11) STEP(12) STEP(13) STEP(14) STEP(15)
    STEP(16) STEP(17) STEP(18) STEP(19) STEP(20) STEP(21) STEP(22) STEP(23)
    STEP(24) STEP(25) STEP(26) STEP(27) STEP(28) STEP(29) STEP(30) STEP(31)
    return acc;
}

/* Loops whose bodies grow by one statement each. */
static int grow(int n)
{
    int i, a = 0, b = 0, c = 0, d = 0, e = 0;
    for (i = 0; i < n; i++) a++;
    for (i = 0; i < n; i++) { a++; b += 2; }
    for (i = 0; i < n; i++) { a++; b += 2; c -= 3; }
    for (i = 0; i < n; i++) { a++; b += 2; c -= 3; d ^= i; }
    for (i = 0; i < n; i++) { a++; b += 2; c -= 3; d ^= i; e += a; }
    i = 0; do a--; while (++i < n);
    i = 0; do { a--; b--; } while (++i < n);
    i = 0; do { a--; b--; c++; } while (++i < n);
    i = 0; while (i < n) { i++; if (i & 1) continue; e++; }
    return a * 1000000 + b * 10000 + c * 100 + d + e;
}

static int grow_reference(int n)
{
    int a = 5 * n - 3 * n, b = 2 * 4 * n - 2 * n, c = -3 * 3 * n + n, d = 0, e = 0, i;
    for (i = 0; i < n; i++)
        d ^= i, d ^= i;
    for (i = 0; i < n; i++)
        e += 4 * n + i + 1;
    e += n / 2;
    return a * 1000000 + b * 10000 + c * 100 + d + e;
}

/* A backward goto over a long stretch of code, and a forward one. */
static unsigned long_jumps(unsigned v)
{
    unsigned acc = 1, round = 0;
top:
    if (round == 3)
        goto finish;
    STEP(0) STEP(1) STEP(2) STEP(3) STEP(4) STEP(5) STEP(6) STEP(7)
    STEP(8) STEP(9) STEP(10) STEP(11) STEP(12) STEP(13) STEP(14) STEP(15)
    v = v * 2654435761u;
    round++;
    goto top;
finish:
    return acc;
}

static unsigned long_jumps_reference(unsigned v)
{
    unsigned acc = 1;
    int round, k;
    for (round = 0; round < 3; round++) {
        for (k = 0; k < 16; k++) {
            if (v >> k & 1)
                acc += k * 3 + 1;
            else
                acc ^= k;
            if (k % 3 == 0)
                acc = acc << 1 | acc >> 31;
        }
        v = v * 2654435761u;
    }
    return acc;
}

/* Calls between branches: the return must land after the delay slot. */
static int twice(int x) { return x * 2; }
static int calls_between(int n)
{
    int i, s = 0;
    for (i = 0; i < n; i++) {
        if (i & 1)
            s += twice(i);
        else
            s -= twice(twice(i));
        s ^= twice(1);
    }
    return s;
}

static int calls_between_reference(int n)
{
    int i, s = 0;
    for (i = 0; i < n; i++) {
        if (i & 1)
            s += 2 * i;
        else
            s -= 4 * i;
        s ^= 2;
    }
    return s;
}

int main(void)
{
    static const unsigned inputs[] = {0, 1, 0xffffffffu, 0x55555555u, 0xaaaaaaaau, 0x12345678u,
                                      0x80000001u, 0xdeadbeefu};
    int i;
    for (i = 0; i < 8; i++) {
        EQ(ladder(inputs[i]), reference(inputs[i], 32));
        EQ(long_jumps(inputs[i]), long_jumps_reference(inputs[i]));
    }
    for (i = 1; i < 20; i += 3)
        EQ(grow(i), grow_reference(i));
    EQ(calls_between(17), calls_between_reference(17));
    printf("ladder %x long %x grow %d calls %d\n", ladder(0x12345678u),
           long_jumps(0x12345678u), grow(10), calls_between(10));
    return done("labels");
}
