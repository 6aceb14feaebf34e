/* The value of an assignment, compound assignment or increment of a
   bit-field is the value stored (sign-extended for signed fields), also when
   the right operand is long long; an unsigned field narrower than int is
   promoted to int, so arithmetic and comparisons with it are signed. */
// variant O2: -O=2
// variant dsplocal: -dsplocal | -dsp
#include <stdio.h>

struct S {
    signed m : 3;
    unsigned u : 7;
    unsigned f : 4;
    signed g : 9;
    unsigned w : 32;
    unsigned long l : 5;
    int plain;
};

static struct S s;
static volatile int minus3 = -3;

static void assignment_values(void)
{
    struct S a = {0};
    long long one = 1, big = 0x100000003LL;
    printf("%d %d\n", (s.m = -1), (a.m = 5));
    s.m = 3;
    printf("%d\n", ++s.m);
    s.m = -4;
    printf("%d\n", --s.m);
    s.m = 3;
    printf("%d\n", s.m++);
    printf("%d\n", s.m);
    s.m = 1;
    printf("%d\n", (s.m += 3));
    printf("%d\n", (s.m -= 1));
    s.g = 10;
    s.g ^= one;
    printf("%d\n", s.g);
    s.g = 255;
    printf("%d\n", (s.g += one));
    a.g = 7;
    a.g |= big;
    printf("%d\n", a.g);
    printf("%d\n", (a.g *= one + 1));
    printf("%u\n", (s.u = 200));
    printf("%u\n", (s.u += one + 127));
    printf("%d\n", (a.m = s.g = 0x1ff));
}

static void promotions(void)
{
    int m = minus3;
    s.u = 61;
    printf("%d\n", -13 % s.u);
    printf("%d\n", s.u - 62 < 0);
    printf("%d\n", -s.u);
    printf("%d\n", (s.u - 62) / 2);
    s.f = 3;
    printf("%d\n", s.f > m);
    printf("%d\n", s.f + m < 0 ? 1 : 2);
    s.l = 4;
    printf("%d\n", s.l - 5 < 0);
    printf("%d\n", (int)sizeof(s.u + 0));
    s.w = 5;
    printf("%d\n", s.w - 6 < 0);
    s.u = 127;
    printf("%lld\n", s.u * 0x4000000LL);
    printf("%d\n", (s.u << 24) < 0);
    printf("%d\n", s.u++ - 128 < 0);
    printf("%u\n", s.u);
}

int main(void)
{
    assignment_values();
    promotions();
    return 0;
}
