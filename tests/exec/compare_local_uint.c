/* Comparisons at the extremes of unsigned int in local-memory code, where
   the larger comparison programs do not fit: the same checks as
   compare_int. */
// variant gpulocal: -gpulocal
// variant dsplocal: -dsplocal | -dsp
#include "compare.h"

ORDER_TEST(unsigned, uint, 0u, UINT_MAX, 0,
           0u, 1u, 2u, 0xffffu, 0x10000u, 0x7ffffffeu, 0x7fffffffu, 0x80000000u,
           0x80000001u, 0xbfffffffu, 0xc0000000u, 0xfffffffeu, UINT_MAX)

int main(void)
{
    order_uint();
    return done("compare_local_uint");
}
