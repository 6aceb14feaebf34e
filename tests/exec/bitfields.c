/* Bit-fields: signed and unsigned fields of widths 1 to 32, sign
   extension on reads, truncation on writes, writes that must leave the
   neighbouring fields alone, compound assignment and increments that wrap
   within the field, and structs with bit-fields copied and passed by
   value. Only values read back through the fields are checked, so the
   layout (which differs between byte orders) does not matter. */
// variant dsplocal: -dsplocal | -dsp
#include "check.h"

struct flags {
    unsigned int a : 1;
    unsigned int b : 3;
    signed int c : 4;
    unsigned int d : 7;
    signed int e : 17;
    unsigned int f : 32;
    signed int g : 31;
    unsigned int h : 1;
    char plain;
    signed int s1 : 1;
    unsigned int u12 : 12;
};

static struct flags bump(struct flags f)
{
    f.a++;
    f.b += 5;
    f.c--;
    f.e = -f.e;
    return f;
}

static void widths(void)
{
    struct flags f = {0};

    f.a = 1;  EQ(f.a, 1);
    f.a = 2;  EQ(f.a, 0);        /* truncated to one bit */
    f.b = 7;  EQ(f.b, 7);
    f.b = 9;  EQ(f.b, 1);
    f.c = 7;  EQ(f.c, 7);
    f.c = -8; EQ(f.c, -8);
    f.c = 8;  EQ(f.c, -8);       /* wraps into the sign bit */
    f.c = 15; EQ(f.c, -1);
    f.d = 127; EQ(f.d, 127);
    f.e = -65536; EQ(f.e, -65536);
    f.e = 65535;  EQ(f.e, 65535);
    f.f = 0xffffffffu; EQ(f.f, 0xffffffffu);
    f.g = -0x40000000; EQ(f.g, -0x40000000);
    f.g = 0x3fffffff;  EQ(f.g, 0x3fffffff);
    f.h = 1;  EQ(f.h, 1);
    f.s1 = -1; EQ(f.s1, -1);
    f.u12 = 0xabc; EQ(f.u12, 0xabc);
    f.plain = 'p';
    /* every field still holds its last value */
    EQ(f.a, 0); EQ(f.b, 1); EQ(f.c, -1); EQ(f.d, 127); EQ(f.e, 65535);
    EQ(f.f, 0xffffffffu); EQ(f.g, 0x3fffffff); EQ(f.h, 1); EQ(f.plain, 'p');
    EQ(f.s1, -1); EQ(f.u12, 0xabc);
}

static void neighbours(void)
{
    struct flags f = {0};
    int i;
    for (i = 0; i < 40; i++) {
        f.d = (unsigned)i * 3;
        f.c = i - 8;
        EQ(f.a | f.b | f.e | f.f | f.g | f.h | f.s1 | f.u12 | f.plain, 0);
        EQ(f.d, (i * 3) & 127);
        EQ(f.c, ((i - 8 + 8) & 15) - 8);
    }
    f.f = 0xffffffffu;
    f.g = -1;
    f.e = -1;
    f.d = 0;
    f.c = 0;
    EQ(f.d, 0);
    EQ(f.c, 0);
    EQ(f.g, -1);
    EQ(f.f, 0xffffffffu);
}

static void arithmetic(void)
{
    struct flags f = {0}, g;
    unsigned u;
    int s;

    f.b = 6;
    f.b += 3;  EQ(f.b, 1);
    f.b -= 2;  EQ(f.b, 7);
    f.b *= 3;  EQ(f.b, 5);
    f.d = 100;
    f.d <<= 1; EQ(f.d, 72);
    f.d >>= 3; EQ(f.d, 9);
    f.d |= 0x70; EQ(f.d, 0x79);
    f.d &= 0x0f; EQ(f.d, 9);
    f.d ^= 0x7f; EQ(f.d, 0x76);
    f.c = 7;
    f.c++;     EQ(f.c, -8);
    f.c--;     EQ(f.c, 7);
    s = f.c++; EQ(s, 7);
    EQ(f.c, -8);
    f.e = -3;
    s = f.e * 1000; EQ(s, -3000);
    u = f.d + f.b;  EQ(u, 0x76 + 5);
    EQ(f.e < 0, 1);
    EQ(f.d > 100, 1);          /* an unsigned field promotes to int */
    EQ(f.c - 1 < 0, 1);
    g = bump(f);
    EQ(g.a, 1); EQ(g.b, 2); EQ(g.c, 7); EQ(g.e, 3);
    EQ(f.a, 0); EQ(f.e, -3);
    g = f;
    EQ(g.d, 0x76);
    EQ(g.e, -3);
}

int main(void)
{
    widths();
    neighbours();
    arithmetic();
    return done("bitfields");
}
