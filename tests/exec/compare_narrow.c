/* Signed and unsigned comparisons at the extremes of char and short. */
#include "compare.h"

/* Runs the order test on the four narrow types, whose tables must stay ascending without
   duplicates; the number before the entries is the index of 0, 3 for signed char and 4 for short. */
ORDER_TEST(signed char, schar, SCHAR_MIN, SCHAR_MAX, 3,
           SCHAR_MIN, SCHAR_MIN + 1, -1, 0, 1, 2, 0x40, SCHAR_MAX - 1, SCHAR_MAX)
ORDER_TEST(unsigned char, uchar, 0, UCHAR_MAX, 0,
           0, 1, 2, 0x7f, 0x80, 0x81, 0xfe, UCHAR_MAX)
ORDER_TEST(short, short, SHRT_MIN, SHRT_MAX, 4,
           SHRT_MIN, SHRT_MIN + 1, -256, -1, 0, 1, 255, 256, SHRT_MAX - 1, SHRT_MAX)
ORDER_TEST(unsigned short, ushort, 0, USHRT_MAX, 0,
           0, 1, 0xff, 0x100, 0x7fff, 0x8000, 0x8001, 0xfffe, USHRT_MAX)

int main(void)
{
    order_schar();
    order_uchar();
    order_short();
    order_ushort();
    return done("compare_narrow");
}
