/* Calls with more than eight arguments mixing char, short, int and
   pointers: the ones beyond the eighth go on the stack, where caller and
   callee must agree on the place of a char or short in its slot. Once
   through a prototype, once through an old-style declaration. */
// status: 0
int printf(const char *format, ...);

int sum12(char a, short b, int c, int *d, unsigned char e, unsigned short f,
          int g, char h, char i, short j, int *k, unsigned char l)
{
    printf("%d %d %d %d %d %d %d %d %d %d %d %d\n", a, b, c, *d, e, f, g, h, i, j, *k, l);
    return a + b + c + *d + e + f + g + h + i + j + *k + l;
}

int old_style();

int old_style(a, b, c, d, e, f, g, h, i, j, k)
    char a; short b; int c; char d; short e; int f; char g; short h;
    char i; short j; int *k;
{
    printf("%d %d %d %d %d %d %d %d %d %d %d\n", a, b, c, d, e, f, g, h, i, j, *k);
    return a + b + c + d + e + f + g + h + i + j + *k;
}

int x = 1000, y = -77;

int main(void)
{
    char c1 = -5, c2 = 99, c3 = -100;
    short s1 = -1234, s2 = -30000;
    unsigned char u1 = 200, u2 = 250;
    unsigned short us = 40000;
    int r1 = sum12(c1, s1, 0x12345678, &x, u1, us, -7, c2, c3, s2, &y, u2);
    int r2 = old_style(c1, s1, 77, c2, s2, -123456, c3, (short)31000, (char)-1, (short)-2, &x);
    printf("%d %d\n", r1, r2);
    return 0;
}
