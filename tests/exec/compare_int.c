/* Signed and unsigned comparisons at the extremes of int and long, and
   comparisons between operands of mixed signedness. */
#include "compare.h"

/* Builds one order function per type from ORDER_TEST and runs them all before the hand-written
   mixed checks. The index order is the expected result, so each table must stay strictly
   ascending. The number before the entries must stay the index of 0, which is 6 in the int table. */
ORDER_TEST(int, int, INT_MIN, INT_MAX, 6,
           INT_MIN, INT_MIN + 1, -0x40000001, -65536, -32769, -1, 0, 1, 2, 32768, 65536,
           0x3fffffff, 0x40000000, INT_MAX - 1, INT_MAX)
ORDER_TEST(unsigned, uint, 0u, UINT_MAX, 0,
           0u, 1u, 2u, 0xffffu, 0x10000u, 0x7ffffffeu, 0x7fffffffu, 0x80000000u,
           0x80000001u, 0xbfffffffu, 0xc0000000u, 0xfffffffeu, UINT_MAX)
ORDER_TEST(long, long, LONG_MIN, LONG_MAX, 3,
           LONG_MIN, LONG_MIN + 1, -1L, 0L, 1L, 0x7fffL, LONG_MAX - 1, LONG_MAX)
ORDER_TEST(unsigned long, ulong, 0UL, ULONG_MAX, 0,
           0UL, 1UL, 0x7fffffffUL, 0x80000000UL, 0xfffffffeUL, ULONG_MAX)

static void mixed_signedness(void)
{
    /* Volatile operands force real loads, so the comparisons are not folded at compile time. */
    volatile int m1 = -1, min = INT_MIN;
    volatile unsigned zero = 0, big = 0x80000000u;
    volatile signed char c = -1;
    volatile unsigned char uc = 255;
    volatile short s = -1;
    volatile unsigned short us = 65535;
    volatile long long ll = -1;

    CHECK(!(m1 < zero));           /* -1 becomes UINT_MAX */
    CHECK(m1 > zero);
    CHECK((unsigned)min == big);
    /* min converts to 0x80000000, exactly big, so less-than must fail; a signed compare against
       zero or a positive value would differ. */
    CHECK(!(min < big) && min >= big);
    CHECK(c < uc);                 /* both promote to int */
    CHECK(s < us);
    CHECK(c == s);
    CHECK((unsigned char)c == uc);
    CHECK(ll < zero);              /* unsigned int converts to long long */
    CHECK(ll < big);
    /* The cast turns -1 into ULLONG_MAX. */
    CHECK((unsigned long long)ll > big);
    CHECK(c < 0 && uc > 0 && s < 0 && us > 0);
}

int main(void)
{
    order_int();
    order_uint();
    order_long();
    order_ulong();
    mixed_signedness();
    return done("compare_int");
}
