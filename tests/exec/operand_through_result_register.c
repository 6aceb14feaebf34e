/* An operation whose second operand is read through the register that
   receives its result ("or l,(r0) -> r0"): the first operand must not be
   loaded into that register before the second is read (found by csmith: a
   load from the address -7, the value of l). */
#include "check.h"

static int g = 0x7f;
static unsigned int x = 0x30;
static unsigned int *px = &x;
static unsigned int **ppx = &px;
static int y = 3;
static int *py = &y;
static int **ppy = &py;

int main(void)
{
    int j;
    for (j = 0; j < 2; j++) {
        int l = -7;
        g &= (l | (**ppx));
    }
    EQ(g, 0x79);
    {
        int l = 100;
        EQ(l - (**ppy), 97);
        EQ(l + (**ppy), 103);
        EQ(l * (**ppy), 300);
        EQ(l / (**ppy), 33);
        EQ(l % (**ppy), 1);
        EQ(l ^ (**ppy), 103);
        EQ(l << (**ppy), 800);
        EQ(l >> (**ppy), 12);
        EQ((unsigned)l >> (**ppx & 7), 100u);
    }
    {
        short s = -5;
        EQ(s >> (**ppy), -1);
        EQ(s - (**ppy), -8);
    }
    return done("operand_through_result_register");
}
