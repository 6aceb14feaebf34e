/* A compound assignment through a pointer computed into a register, on a
   type narrower than int: the pointer must survive the widening of the
   old value, which needs a register of its own. */
short s = 0x1234, *ps = &s, **pps = &ps;
signed char c = 0x70, *pc = &c;

int main(void)
{
    int x = 0xff0;
    **pps &= x;
    if (s != 0x230) return 1;
    **pps += 0x1000;
    if (s != 0x1230) return 2;
    *pc |= 0x0f;
    if (c != 0x7f) return 3;
    return 0;
}
