/* A compound assignment to a char or short reached through a pointer held
   in a temporary register: the operation is done in int, and its converted
   result must not take the register that still holds the target's address
   (found by csmith: a null-pointer write). */
#include "check.h"

static short s = 7;
static short *ps = &s;
static short **pps = &ps;
static unsigned char c = 0xf0;
static unsigned char *pc = &c;
static unsigned char **ppc = &pc;
static int i = 5;

int main(void)
{
    int r = 1;
    r &= ((**pps) &= i);
    EQ(s, 5);
    EQ(r, 1);
    (**pps) |= 0x10000 + 8;
    EQ(s, 13);
    (**ppc) += i * 4;
    EQ(c, 4);
    r = ((**ppc) ^= 0x101) + 1;
    EQ(c, 5);
    EQ(r, 6);
    (**pps) -= 20;
    EQ(s, -7);
    return done("compound_narrow_through_pointer");
}
