/* A register operand used through a pointer (q2) must not serve as the
   scratch register that loads the other operand from a far frame slot. */
unsigned g = 0xff, h = 0x30, *p = &h, **pp = &p;

unsigned f(void)
{
    volatile unsigned pad[300];
    unsigned l = 5;
    pad[0] = 1;
    g &= l | **pp;
    return g;
}

int main(void) { return f() == 0x35 ? 0 : 1; }
