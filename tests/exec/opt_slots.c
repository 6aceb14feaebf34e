/* Locals that stay in memory after register allocation (64-bit, short and
   char values, arrays, structs) in the shapes where stack-slot sharing
   could go wrong: disjoint arms, a value live around a loop's back edge
   while another is born and dies inside the loop, a conversion from a
   narrow local into a wide one, address-taken and volatile locals next to
   plain ones, an array written through a pointer while scalars come and
   go, and a value live across a call. Each result is printed for many
   inputs; the output comes from the host compiler. */
// variant gpulocal: -gpulocal
// variant O3: -O=3
#include <stdio.h>

static long long arms(long long x, int c)
{
    if (c & 1) {
        long long p = x * 3;
        long long q = p + 1;
        return q * q;
    } else {
        long long r = x - 5;
        long long s = r * 8;
        return s ^ r;
    }
}

static long long loop_carried(int n)
{
    long long acc = 1;
    short k = 0;
    for (int i = 0; i < n; i++) {
        long long t = acc * 7;      /* born and dead inside the loop */
        char c = (char)(t & 0x7f);
        acc = (t + c + k) % 1000003; /* live around the back edge */
        k = (short)(k + c);
    }
    return acc + k;
}

static long long widen(short a, char b)
{
    short s = a * 3;
    long long w = s;                /* s dies where w is born: sizes differ */
    char c = b + 1;
    long long v = w * (1 << (c & 3));
    short u = (short)v;
    return v + u;
}

static void touch(int *p) { *p += 3; }

static int pinned(int a)
{
    int t = a;                      /* address taken */
    volatile short vs = (short)a;   /* volatile */
    short x = (short)(a * 5);
    touch(&t);
    short y = (short)(x + vs);
    vs = y;
    return t + y + vs;
}

struct pair { short a; long long b; };

static long long through_pointers(int n)
{
    long long sum = 0;
    short arr[6];
    struct pair pr;
    short *p = arr;
    for (int i = 0; i < 6; i++) p[i] = (short)(i * n);
    for (int i = 0; i < 6; i++) {
        short t = arr[i];
        long long u = t * (long long)n;
        sum += u;
    }
    pr.a = (short)n;
    pr.b = sum;
    struct pair *q = &pr;
    long long z = q->b + q->a;
    short w = (short)(z >> 2);
    return z + w;
}

static long long callee(long long a) { return a * 5 + 1; }

static long long across_call(long long a, int c)
{
    long long kept = a + 11;        /* live across the call */
    short tmp = (short)(a & 0xff);
    long long r = callee(tmp);
    char d = (char)(c & 0x3f);
    if (c > 3) {
        long long e = r + d;
        return e + kept;
    }
    short f = (short)(r - d);
    return kept - f;
}

int main(void)
{
    unsigned long long check = 0;
    for (int i = -20; i < 20; i++) {
        long long x = (long long)i * 12345;
        check = check * 31 + arms(x, i);
        check = check * 31 + loop_carried(i + 20);
        check = check * 31 + widen((short)(i * 1000), (char)i);
        check = check * 31 + pinned(i * 77);
        check = check * 31 + through_pointers(i);
        check = check * 31 + across_call(x, i);
        if (i % 8 == 0) printf("%d: %llu\n", i, check);
    }
    printf("%llu\n", check);
    return 0;
}
