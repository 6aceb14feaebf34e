/* Comparisons at the extremes of int in local-memory code, where the
   larger comparison programs do not fit: the same checks as compare_int. */
// variant gpulocal: -gpulocal
// variant dsplocal: -dsplocal | -dsp
#include "compare.h"

ORDER_TEST(int, int, INT_MIN, INT_MAX, 6,
           INT_MIN, INT_MIN + 1, -0x40000001, -65536, -32769, -1, 0, 1, 2, 32768, 65536,
           0x3fffffff, 0x40000000, INT_MAX - 1, INT_MAX)

int main(void)
{
    order_int();
    return done("compare_local_int");
}
