/* Signed and unsigned comparisons at the extremes of long long: the high
   halves decide unless they are equal, then the low halves compare unsigned. */
#include "compare.h"

ORDER_TEST(long long, llong, LLONG_MIN, LLONG_MAX, 8,
           LLONG_MIN, LLONG_MIN + 1, -0x100000000LL, -0xffffffffLL, -0x80000001LL,
           -0x80000000LL, -0x7fffffffLL, -1LL, 0LL, 1LL, 0x7fffffffLL, 0x80000000LL,
           0xffffffffLL, 0x100000000LL, 0x100000001LL, LLONG_MAX - 1, LLONG_MAX)
ORDER_TEST(unsigned long long, ullong, 0ULL, ULLONG_MAX, 0,
           0ULL, 1ULL, 0x7fffffffULL, 0x80000000ULL, 0xffffffffULL, 0x100000000ULL,
           0x7fffffffffffffffULL, 0x8000000000000000ULL, 0xfffffffeffffffffULL,
           0xffffffff00000000ULL, ULLONG_MAX - 1, ULLONG_MAX)

int main(void)
{
    order_llong();
    order_ullong();
    return done("compare_llong");
}
