/* Values kept in registers by the register allocator: a parameter that is
   never read must not take the arrival register of a later parameter (found
   by csmith: the dead first parameter's move overwrote the second's
   register before its move); values live across calls; stack parameters
   loaded at the entry; a variable whose address is taken or that is
   volatile stays in memory while calls and pointers change it; short
   values that share registers across branches; constants held in
   registers in loops. */
// variant simple: -O=1
// variant full: -O=8191
// variant full-local: -O=8191 -gpulocal
// variant full-dsplocal: -O=8191 -dsplocal | -dsp
#include "check.h"

static int second(int unused, int b) { (void)unused; return b; }
static int third(int unused, int also_unused, int c) { (void)unused; (void)also_unused; return c; }
static int swap_sub(int a, int b) { int t = a; a = b; b = t; return a - b; }

static int bump_count;
static void bump(int *p) { (*p)++; bump_count++; }
static int twice(int x) { return x * 2; }

/* Ten parameters: the last two arrive on the stack. */
static int many(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j)
{
    int s = 0, k;
    for (k = 0; k < 3; k++) s += a + b + c + d + e + f + g + h + i * 100 + j * 1000;
    return s;
}

static int across_calls(int n)
{
    int i, s = 0, keep = n * 3 + 1;
    for (i = 0; i < n; i++) s += twice(i) + keep;  /* keep and s live across the call */
    return s + keep;
}

static int address_taken(void)
{
    int x = 5, i;
    for (i = 0; i < 4; i++) {
        bump(&x);  /* the callee changes x behind any register */
        x += i;
    }
    return x;
}

static int through_pointer(int *p)
{
    int x = 1, *q = &x, i;
    for (i = 0; i < 3; i++) {
        *q += *p;  /* a store through a pointer changes x */
        x *= 2;
    }
    return x;
}

static int volatile_local(void)
{
    volatile int v = 0;
    int i;
    for (i = 0; i < 10; i++) v = v + i;
    return v;
}

static unsigned int constants_in_loop(const unsigned char *p, int n)
{
    unsigned int h = 0x811C9DC5u;
    while (n-- > 0) h = ((h ^ *p++) * 0x01000193u) & 0xFFFFFFFFu;
    return h ^ 0xDEADBEEFu;
}

static int branchy(int a, int b)
{
    int r = (a < b ? 1 : 0) + (a <= b ? 2 : 0) + (a > b ? 4 : 0) + (a >= b ? 8 : 0) +
            (a == b ? 16 : 0) + (a != b ? 32 : 0);
    int s = (a & 1 ? a : b) * (b & 1 ? 3 : 5);
    return r * 1000 + s;
}

static int nested_loops(int n)
{
    int i, j, k, s = 0;
    for (i = 0; i < n; i++)
        for (j = i; j < n; j++)
            for (k = 0; k < j; k += 2) s += i * j - k;
    return s;
}

int main(void)
{
    static const unsigned char text[] = "values in registers";
    int data = 3;
    EQ(second(1, 42), 42);
    EQ(third(1, 2, 77), 77);
    EQ(swap_sub(10, 3), -7);
    EQ(many(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 3 * (36 + 900 + 10000));
    EQ(across_calls(10), 10 * 31 + 90 + 31);
    EQ(address_taken(), 5 + 4 + 6);
    EQ(bump_count, 4);
    EQ(through_pointer(&data), 50);
    EQ(volatile_local(), 45);
    EQ(constants_in_loop(text, (int)sizeof text - 1), 0x3D2CBA3Bu); /* host value */
    EQ(branchy(3, 4), 35 * 1000 + 15);
    EQ(branchy(4, 4), 26 * 1000 + 20);
    EQ(branchy(5, 2), 44 * 1000 + 25);
    EQ(nested_loops(9), 2362); /* host value */
    return done("regs_values_in_registers");
}
