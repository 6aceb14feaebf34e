/* Register allocation of a value computed in its dying operand's register
   (a chain) that nothing reads afterwards: the operation stays for its
   volatile read, so the value holds the register only at its own IC.
   That hold once erased the register's hold by the value defined at the
   next IC, and a third value live beside it got the same register: here
   *gp and g2 were xored in one register, giving 0 instead of their xor.
   The functions are printed for several inputs; the output comes from
   the host compiler. */
// variant O3: -O=3 -dontwarn=372
#include <stdio.h>

volatile unsigned v = 5;
volatile unsigned *pv = &v;
unsigned short g1, g2;
unsigned short *gp = &g1;
short s = -3;
int sink;

/* The unread value is a xor with a volatile read through a pointer. */
static int after_xor(void)
{
    (void)((unsigned)s ^ *pv);
    sink = (int)(char)(((int)*gp ^ (int)g2) & 3) ^ (int)g2;
    return sink;
}

/* The same with an addition, the dying operand as its second operand. */
static int after_add(void)
{
    (void)(*pv + (unsigned)s);
    sink = (((int)*gp ^ (int)g2) & 0x0ff0) + (int)g2;
    return sink;
}

int main(void)
{
    static const unsigned short a[] = {0x1234, 0, 0xffff, 7};
    static const unsigned short b[] = {0x0f0f, 0x8001, 0xffff, 3};
    for (int i = 0; i < 4; i++) {
        g1 = a[i];
        g2 = b[i];
        s = (short)(i * 1000 - 1500);
        int x = after_xor();
        int y = after_add();
        printf("%04x %04x: %d %d\n", a[i], b[i], x, y);
    }
    return 0;
}
