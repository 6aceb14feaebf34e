/* Shifts by every count: 0..31 on 32-bit and promoted narrow operands,
   0..63 on 64-bit ones, with constant and variable counts, signed right
   shifts of negative values (arithmetic on both compilers), and the
   compound forms on narrow lvalues. Results are checked against repeated
   doubling and halving. */
#define CHECK_64
#include "check.h"

/* Each count reaches M as a constant expression such as 8 + 3, so the shifts built from it have
   counts known at compile time. */
#define C8(M, b) M(b + 0) M(b + 1) M(b + 2) M(b + 3) M(b + 4) M(b + 5) M(b + 6) M(b + 7)
#define COUNTS32(M) C8(M, 0) C8(M, 8) C8(M, 16) C8(M, 24)
#define COUNTS64(M) COUNTS32(M) C8(M, 32) C8(M, 40) C8(M, 48) C8(M, 56)

/* Adding x to itself drops the overflowing top bit, as the unsigned shift does; a count of 0
   returns x unchanged. */
static unsigned long shl32(unsigned long x, int n) { while (n-- > 0) x += x; return x; }
static unsigned long shr32(unsigned long x, int n) { while (n-- > 0) x /= 2; return x; }
/* Division truncates towards zero but an arithmetic shift rounds down, so an odd x is first
   lowered to an even one: -5 becomes -6, then -3, where -5 / 2 would give -2. -1 stays at -1. */
static long sar32(long x, int n) { while (n-- > 0) x = (x - (x & 1)) / 2; return x; }
static unsigned long long shl64(unsigned long long x, int n) { while (n-- > 0) x += x; return x; }
static unsigned long long shr64(unsigned long long x, int n) { while (n-- > 0) x /= 2; return x; }
static long long sar64(long long x, int n) { while (n-- > 0) x = (x - (x & 1)) / 2; return x; }

static const unsigned long words[] = {1, 0x80000000UL, 0xffffffffUL, 0x12345678UL, 0x87654321UL, 0x55aa55aaUL};
static const unsigned long long longs[] = {1, 0x8000000000000000ULL, 0xffffffffffffffffULL,
                                           0x0123456789abcdefULL, 0xfedcba9876543210ULL, 0xffffffffULL};
#define NWORDS ((int)(sizeof words / sizeof words[0]))
#define NLONGS ((int)(sizeof longs / sizeof longs[0]))

static void constant_counts32(unsigned long u)
{
    long s = (long)u;
/* Only u is shifted left: in C a left shift of a negative signed value is undefined, and s is
   negative for words such as 0x80000000. */
#define K32(n) EQ(u << (n), shl32(u, n)); EQ(u >> (n), shr32(u, n)); EQ(s >> (n), sar32(s, n));
    COUNTS32(K32)
}

static void constant_counts64(unsigned long long u)
{
    long long s = (long long)u;
#define K64(n) EQ64(u << (n), shl64(u, n)); EQ64(u >> (n), shr64(u, n)); EQ64(s >> (n), sar64(s, n));
    COUNTS64(K64)
}

static void variable_counts(void)
{
    int i, n;
    for (i = 0; i < NWORDS; i++)
        for (n = 0; n < 32; n++) {
            unsigned u = words[i];
            int s = (int)words[i];
            unsigned long ul = words[i];
            long sl = (long)words[i];
            EQ(u << n, shl32(u, n));
            EQ(u >> n, shr32(u, n));
            EQ(s >> n, sar32(s, n));
            EQ(ul << n, shl32(ul, n));
            EQ(ul >> n, shr32(ul, n));
            EQ(sl >> n, sar32(sl, n));
        }
    for (i = 0; i < NLONGS; i++)
        for (n = 0; n < 64; n++) {
            unsigned long long u = longs[i];
            long long s = (long long)longs[i];
            EQ64(u << n, shl64(u, n));
            EQ64(u >> n, shr64(u, n));
            EQ64(s >> n, sar64(s, n));
        }
}

static void signed_left(void)
{
    int n;
    for (n = 0; n < 31; n++) {
        int one = 1;
        EQ(one << n, shl32(1, n));
        /* 3 << 29 is 0x60000000 and still fits an int; a count of 30 would reach the sign bit. */
        if (n < 30)
            EQ((3 << n) >> n, 3);
    }
}

static void narrow_operands(void)
{
    int n;
    volatile signed char c = -100;
    volatile unsigned char uc = 0xb7;
    volatile short s = -30000;
    volatile unsigned short us = 0xb7c5;
    /* Counts past the operand's own width are valid because it is promoted to int before the
       shift. */
    for (n = 0; n < 32; n++) {
        signed char c2 = c;
        unsigned char uc2 = uc;
        short s2 = s;
        unsigned short us2 = us;
        EQ(c >> n, sar32(-100, n));
        EQ(uc >> n, shr32(0xb7, n));
        EQ(s >> n, sar32(-30000, n));
        EQ(us >> n, shr32(0xb7c5, n));
        /* 0xb7 << 23 is 0x5b800000; one more place would overflow the promoted int. */
        if (n < 24)
            EQ(uc << n, shl32(0xb7, n));
        if (n < 16)
            EQ(us << n, shl32(0xb7c5, n));
        c2 >>= n; EQ(c2, sar32(-100, n));
        /* The mask keeps the promoted value within int, and the store keeps the low 8 bits: a
           count of 4 makes 0xb70, stored as 0x70. */
        uc2 <<= n & 15; EQ(uc2, shl32(0xb7, n & 15) & 0xff);
        s2 >>= n; EQ(s2, sar32(-30000, n));
        us2 <<= n & 15; EQ(us2, shl32(0xb7c5, n & 15) & 0xffff);
        /* The left shift above changed us2, so it is loaded afresh. */
        us2 = us; us2 >>= n; EQ(us2, shr32(0xb7c5, n));
    }
}

static void count_types(void)
{
    volatile unsigned char cn = 9;
    volatile long long lln = 40;
    volatile unsigned long long v = 0x8000000000000000ULL;
    unsigned u = 0x80000000u;

    EQ(u >> cn, 0x400000);
    EQ(1u << cn, 512);
    EQ64(v >> lln, 0x800000);
    /* Division binds tighter than the shift, so the count is 10; its long long type does not widen
       the unsigned result. */
    EQ(u >> lln / 4, 0x200000);
    EQ64(v >> cn, 0x0040000000000000ULL);
    u = 0xf0; u <<= cn; EQ(u, 0x1e000);
    u >>= 3u; EQ(u, 0x3c00);
}

int main(void)
{
    int i;
    for (i = 0; i < NWORDS; i++)
        constant_counts32(words[i]);
    for (i = 0; i < NLONGS; i++)
        constant_counts64(longs[i]);
    variable_counts();
    signed_left();
    narrow_operands();
    count_types();
    return done("shifts");
}
