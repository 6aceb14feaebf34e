/* Calls under register pressure: deep expressions with calls inside,
   nested calls as arguments, structs passed and returned by value (in
   memory and through a hidden pointer), long long arguments, variadic
   int and long long arguments, pointer differences by an element size
   that needs a division, and calls in both arms of ?:. */
// variant dsplocal: -dsplocal | -dsp
#include <stdio.h>
#include <stdarg.h>
struct big { int v[5]; char tag; };
struct s3 { char a, b, c; };
static int id(int x) { return x; }
static int add2(int a, int b) { return a + b; }
static struct big mkbig(int base) { struct big b; int i; for (i = 0; i < 5; i++) b.v[i] = base + i; b.tag = 'B'; return b; }
static int sumbig(struct big b, int k) { return b.v[0] + b.v[4] * k + b.tag; }
static struct s3 mk3(char a) { struct s3 s = {a, a + 1, a + 2}; return s; }
static long long llmix(long long a, int b, long long c) { return a * b - c; }
static int vsum(int n, ...)
{
    va_list ap;
    int s = 0;
    va_start(ap, n);
    while (n-- > 0) s += va_arg(ap, int);
    va_end(ap);
    return s;
}
static long long vll(int n, ...)
{
    va_list ap;
    long long s = 0;
    va_start(ap, n);
    while (n-- > 0) s += va_arg(ap, long long);
    va_end(ap);
    return s;
}
struct elem { int x; char pad[9]; };
int main(void)
{
    int a = 3, b = 4, c = 5, d = 6, e = 7, f = 8, g = 9, h = 10;
    int r = (a * b + c * d) * (e * f - g * h) + (a + b) * (c + d) * (e + f) * (g + h) +
            id(a) * id(b) + add2(id(c), add2(d, id(e))) * (f - add2(g, h));
    int nested = add2(add2(add2(1, 2), add2(3, 4)), add2(add2(5, 6), id(add2(7, 8))));
    struct big bb = mkbig(10);
    struct elem arr[7], *p = &arr[6], *q = &arr[1];
    printf("%d %d\n", r, nested);
    printf("%d %d %d\n", sumbig(bb, 2), sumbig(mkbig(id(20)), add2(1, 1)), mkbig(3).v[2]);
    printf("%d %d\n", mk3('a').c, mk3(mk3('x').b).a);
    printf("%lld %lld\n", llmix(0x100000000LL, id(3), 7), llmix(llmix(2, 3, 4), 5, -1));
    printf("%d %d %lld\n", vsum(4, 1, id(2), 3, add2(2, 2)), vsum(0), vll(3, 1LL, 0x200000000LL, -3LL));
    printf("%d %d\n", (int)(p - q), (int)(q - p));
    printf("%d\n", a < b ? add2(a, b) : id(c) * 100);
    return 0;
}
