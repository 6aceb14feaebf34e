/* Structs copied, passed and returned, recursion, function pointers,
   bit-fields, switch, loops, a union read bytewise. Expected output from
   the host compiler, with the union bytes in the target's big-endian
   order. */
int putchar(int c);
void pnum(int n) {
    char buf[12]; int k; unsigned u;
    k = 0;
    if (n < 0) { putchar('-'); u = -(unsigned)n; } else u = n;
    do { buf[k] = '0' + u % 10; k++; u = u / 10; } while (u);
    while (k > 0) { k--; putchar(buf[k]); }
    putchar(' ');
}
struct S { char c; short s; int i; char t[5]; };
struct S make(int x) { struct S r; r.c = x; r.s = x * 3; r.i = x * 1000; r.t[0] = 1; r.t[4] = 9; return r; }
int take(struct S a, struct S b) { return a.c + a.s + a.i + b.c + b.t[4] + b.t[0]; }
int fact(int n) { if (n <= 1) return 1; return n * fact(n - 1); }
int twice(int (*f)(int), int x) { return f(f(x)); }
int inc(int x) { return x + 1; }
struct B { unsigned a : 3; int b : 5; unsigned c : 8; };
int sw(int x) {
    switch (x) { case 1: return 10; case 2: case 3: return 20; case 100: return 30; default: return -1; }
}
int main(void) {
    struct S s1, s2; struct B bf; int i; union { int i; char c[4]; } u;
    s1 = make(7); s2 = s1; s2.c = 2;
    pnum(take(s1, s2)); pnum(fact(10)); pnum(twice(inc, 5));
    bf.a = 5; bf.b = -3; bf.c = 200; pnum(bf.a); pnum(bf.b); pnum(bf.c);
    for (i = 0; i < 5; i++) pnum(sw(i * i));
    u.i = 0x01020304; pnum(u.c[0]); pnum(u.c[3]);
    i = 0; while (i < 100) { i += 7; if (i == 49) break; } pnum(i);
    i = 10; do { i--; if (i & 1) continue; pnum(i); } while (i > 0);
    pnum(-17 >> 2); pnum((unsigned)-17 >> 28); pnum(5 ^ 3); pnum(~5); pnum(!5); pnum(-(-8));
    putchar('\n');
    return 0;
}
