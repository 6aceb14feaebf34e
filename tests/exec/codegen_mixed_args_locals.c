/* More than eight arguments mixing char, short, int and pointers, through
   a prototype and an old-style definition. Expected output from the host
   compiler. */
int putchar(int c);
void pnum(int n) {
    char buf[12]; int k; unsigned u;
    k = 0;
    /* Negating after the conversion to unsigned also works for the smallest int, whose magnitude
       2147483648 does not fit in int. */
    if (n < 0) { putchar('-'); u = -(unsigned)n; } else u = n;
    /* Digits come out lowest first and are printed backwards below. The do-while stores one digit
       even for 0, and a 32-bit value needs at most ten of the twelve places. */
    do { buf[k] = '0' + u % 10; k++; u = u / 10; } while (u);
    while (k > 0) { k--; putchar(buf[k]); }
    putchar(' ');
}
int sum12(char a, short b, int c, int *d, unsigned char e, unsigned short f,
          int g, char h, char i, short j, int *k, unsigned char l)
{
    pnum(a); pnum(b); pnum(c); pnum(*d); pnum(e); pnum(f); pnum(g); pnum(h); pnum(i); pnum(j); pnum(*k); pnum(l);
    putchar('\n');
    return a + b + c + *d + e + f + g + h + i + j + *k + l;
}
/* The empty parentheses give no parameter types, so char and short arguments are promoted to int
   at the call and the callee narrows them again. */
int old_style();
int old_style(a, b, c, d, e, f, g, h, i, j, k)
    char a; short b; int c; char d; short e; int f; char g; short h;
    char i; short j; int *k;
{
    pnum(a); pnum(b); pnum(c); pnum(d); pnum(e); pnum(f); pnum(g); pnum(h); pnum(i); pnum(j); pnum(*k);
    putchar('\n');
    return a + b + c + d + e + f + g + h + i + j + *k;
}
int main(void)
{
    char c1, c2, c3; short s1, s2; unsigned char u1, u2; unsigned short us; int x, y, r1, r2;
    c1 = -5; c2 = 99; c3 = -100; s1 = -1234; s2 = -30000; u1 = 200; u2 = 250; us = 40000; x = 1000; y = -77;
    r1 = sum12(c1, s1, 0x12345678, &x, u1, us, -7, c2, c3, s2, &y, u2);
    r2 = old_style(c1, s1, 77, c2, s2, -123456, c3, (short)31000, (char)-1, (short)-2, &x);
    /* Where plain char is signed, the sums are 305430022 and -122622. */
    pnum(r1); pnum(r2); putchar('\n');
    return 0;
}
