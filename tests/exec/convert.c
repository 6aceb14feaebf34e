/* Integer conversions between every pair of types: truncation, sign and
   zero extension, through assignment, casts, parameters and return
   values. Each narrowing is checked against the same value computed with
   masks in wider arithmetic. */
// variant dsplocal: -dsplocal | -dsp
#define CHECK_64
#include "check.h"

// Feeds each input through narrowing and widening, then prints the conversions as a table. The
// inputs sit on both sides of the 8, 16 and 32-bit boundaries, such as 0x7f and 0x80 or 0xffff and
// 0x10000. Expected values come from sext8, sext16 and masks, which use no narrow type, so a wrong
// narrow conversion cannot cancel itself out. The checks in widening count on a 32-bit long.
static const unsigned long inputs[] = {
    0, 1, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0xffff, 0x10000, 0x12345678,
    0x7fffffff, 0x80000000, 0x80000080, 0xffff7fff, 0xffffff80, 0xfffffffe, 0xffffffff
};

// Flipping the sign bit and subtracting its weight extends the sign without a narrow type: 0xff
// gives 0x7f - 0x80 = -1, and 0x7f gives 0xff - 0x80 = 127.
static long sext8(unsigned long x) { return (long)((x & 0xff) ^ 0x80) - 0x80; }
static long sext16(unsigned long x) { return (long)((x & 0xffff) ^ 0x8000) - 0x8000; }

// These small functions put the conversion in the return value; the widen functions below take an
// already narrow parameter and extend it on return.
static signed char to_schar(long x) { return (signed char)x; }
static unsigned char to_uchar(long x) { return (unsigned char)x; }
static short to_short(long x) { return (short)x; }
static unsigned short to_ushort(long x) { return (unsigned short)x; }
static long widen_schar(signed char c) { return c; }
static long widen_uchar(unsigned char c) { return c; }
static long widen_short(short s) { return s; }
static long widen_ushort(unsigned short s) { return s; }

static void narrowing(unsigned long x)
{
    signed char c;
    unsigned char uc;
    short s;
    unsigned short us;
    long l = (long)x;

    c = l; EQ(c, sext8(x));
    uc = l; EQ(uc, x & 0xff);
    s = l; EQ(s, sext16(x));
    us = l; EQ(us, x & 0xffff);
    EQ(to_schar(l), sext8(x));
    EQ(to_uchar(l), x & 0xff);
    EQ(to_short(l), sext16(x));
    EQ(to_ushort(l), x & 0xffff);
    EQ(widen_schar((signed char)l), sext8(x));
    EQ(widen_uchar((unsigned char)l), x & 0xff);
    EQ(widen_short((short)l), sext16(x));
    EQ(widen_ushort((unsigned short)l), x & 0xffff);
    /* narrow to narrow */
    s = (signed char)l; EQ(s, sext8(x));
    // The value is sign-extended from 8 bits before it is cut to 16, so 0x80 becomes 0xff80, not
    // 0x0080.
    us = (signed char)l; EQ(us, sext8(x) & 0xffff);
    s = (unsigned char)l; EQ(s, x & 0xff);
    c = (short)l; EQ(c, sext8(x));
    uc = (unsigned short)l; EQ(uc, x & 0xff);
    c = (unsigned char)l; EQ(c, sext8(x));
}

static void widening(unsigned long x)
{
    long long ll;
    unsigned long long ull;
    long sx8 = sext8(x), sx16 = sext16(x);
    // The expected high word of a sign-extended value: all ones when bit 31 of x is set, otherwise
    // zero.
    unsigned long sign = x & 0x80000000UL ? 0xffffffffUL : 0;

    ll = (long)x; EQ64(ll, ((unsigned long long)sign << 32) | x);
    ll = (unsigned long)x; EQ64(ll, x);
    ull = (long)x; EQ64(ull, ((unsigned long long)sign << 32) | x);
    ull = (unsigned)x; EQ64(ull, x);
    ll = (signed char)x; EQ64(ll, (long long)sx8);
    ll = (unsigned char)x; EQ64(ll, x & 0xff);
    ull = (short)x; EQ64(ull, (unsigned long long)(long long)sx16);
    ull = (unsigned short)x; EQ64(ull, x & 0xffff);
    /* and back */
    ll = (long long)(((unsigned long long)x << 16 << 16) | x);
    // Both halves of ll hold x, so narrowing must take the low half, while the shift by 32 below
    // must bring down the high one.
    EQ((unsigned long)ll, x);
    EQ((long)ll, (long)x);
    EQ((short)ll, sx16);
    EQ((signed char)ll, sx8);
    EQ((unsigned char)(ll >> 32), x & 0xff);
}

static void print_table(void)
{
    int i;
    for (i = 0; i < (int)(sizeof inputs / sizeof inputs[0]); i++) {
        long l = (long)inputs[i];
        printf("%08lx: schar %d uchar %u short %d ushort %u long %ld ulong %lu\n", inputs[i],
               (signed char)l, (unsigned char)l, (short)l, (unsigned short)l, l, (unsigned long)l);
    }
}

static void signedness_of_results(void)
{
    volatile signed char c = -1;
    volatile unsigned char uc = 0xff;
    volatile unsigned u = 1;
    volatile long long ll;

    EQ(c + 0u > 0u, 1);            /* -1 converted to unsigned int */
    EQ(uc + 0 > 0, 1);
    ll = c; EQ64(ll, -1);
    ll = uc; EQ64(ll, 255);
    ll = -u; EQ64(ll, 0xffffffffLL); /* unsigned negation, then zero extension */
    ll = -(long long)u; EQ64(ll, -1);
    EQ(sizeof(c + c), sizeof(int));
    EQ(sizeof(uc << 1), sizeof(int));
    EQ(sizeof(u + 1LL), 8);
    // The sum is 256 in int and becomes 0 only through the cast.
    EQ((unsigned char)(uc + 1), 0);
    EQ((signed char)(c * 128), -128);
}

int main(void)
{
    int i;
    for (i = 0; i < (int)(sizeof inputs / sizeof inputs[0]); i++) {
        narrowing(inputs[i]);
        widening(inputs[i]);
    }
    signedness_of_results();
    print_table();
    return done("convert");
}
