/* A signed value compared with an unsigned constant that also fits the
   signed type: the usual conversions make the comparison unsigned, so a
   negative value is large (found by csmith: (l & c) > 1U was false for a
   negative l). */
#include "check.h"

int main(void)
{
    volatile int l = (int)0x94235446;
    volatile int m = -5;
    volatile signed char c = -10;
    volatile short s = -300;
    volatile unsigned char uc = 200;

    CHECK(l > 1U);
    CHECK((l & c) > 1U);
    CHECK((l & (1 ? c : 0)) > 1U);
    CHECK(1U < m);
    CHECK(!(m < 1U));
    CHECK(!(c < 200U));
    CHECK(s >= 7U);
    CHECK(s == 0xfffffed4U);
    CHECK(!(m != 0xfffffffbU));
    CHECK(m <= 0xfffffffbU);
    /* the comparison stays signed where the other operand is signed */
    CHECK(c > -11);
    CHECK(m < 1);
    CHECK(uc > 100);
    CHECK(uc < 300U);
    return done("compare_signed_with_unsigned_constant");
}
