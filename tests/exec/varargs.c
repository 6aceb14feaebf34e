/* Variable arguments through stdarg.h: counts of 0 to 12 arguments,
   promoted char and short, long, long long, pointers and a small struct
   in one list, va_list handed to another function, va_copy, and the
   run-time's printf and snprintf with many arguments. */
// variant dsplocal: -dsplocal | -dsp
#define CHECK_64
#include <stdarg.h>
#include "check.h"

struct pair { short a; char b; };

static int sum(int count, ...)
{
    va_list ap;
    int s = 0;
    va_start(ap, count);
    while (count--)
        s += va_arg(ap, int);
    va_end(ap);
    return s;
}

/* fmt letters: i int, c char, s short, l long, L long long, p string, u unsigned, P pair */
static unsigned long long mixed(const char *fmt, ...)
{
    va_list ap;
    unsigned long long h = 0;
    va_start(ap, fmt);
    for (; *fmt; fmt++) {
        unsigned long long v = 0;
        switch (*fmt) {
        case 'i': v = (unsigned long long)(long long)va_arg(ap, int); break;
        case 'c': v = (unsigned long long)(long long)(char)va_arg(ap, int); break;
        case 's': v = (unsigned long long)(long long)(short)va_arg(ap, int); break;
        case 'l': v = (unsigned long long)(long long)va_arg(ap, long); break;
        case 'L': v = (unsigned long long)va_arg(ap, long long); break;
        case 'u': v = va_arg(ap, unsigned); break;
        case 'p': { const char *p = va_arg(ap, const char *); while (*p) v = v * 31 + *p++; } break;
        case 'P': { struct pair q = va_arg(ap, struct pair); v = (unsigned long long)(q.a * 1000 + q.b); } break;
        }
        h = h * 1000003u + v;
    }
    va_end(ap);
    return h;
}

static long vsum_long(int count, va_list ap)
{
    long s = 0;
    while (count--)
        s += va_arg(ap, long);
    return s;
}

static long twice(int count, ...)
{
    va_list ap, again;
    long a, b;
    va_start(ap, count);
    va_copy(again, ap);
    a = vsum_long(count, ap);
    b = vsum_long(count, again);
    va_end(again);
    va_end(ap);
    return a * 1000 + b;
}

static const char *nth_string(int n, ...)
{
    va_list ap;
    const char *s = 0;
    va_start(ap, n);
    while (n-- >= 0)
        s = va_arg(ap, const char *);
    va_end(ap);
    return s;
}

/* The fixed parameters before the list: more than fit in registers. */
static int after_many(int a, int b, int c, int d, int e, int f, int g, int h, int i, ...)
{
    va_list ap;
    int x, y;
    va_start(ap, i);
    x = va_arg(ap, int);
    y = va_arg(ap, int);
    va_end(ap);
    return a + b + c + d + e + f + g + h + i * 10 + x * 100 + y * 1000;
}

int main(void)
{
    char buf[64];
    struct pair q = {-12, 'z'};
    signed char c = -3;
    short s = -30000;

    EQ(sum(0), 0);
    EQ(sum(1, 42), 42);
    EQ(sum(3, 1, 2, 3), 6);
    EQ(sum(12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12), 78);
    EQ(sum(2, -1, -2147483647), -2147483647 - 1);
    EQ64(mixed("i", -5), (unsigned long long)-5LL);
    EQ64(mixed("c", c), (unsigned long long)-3LL);
    EQ64(mixed("s", s), (unsigned long long)-30000LL);
    EQ64(mixed("L", 0x123456789abcdefLL), 0x123456789abcdefULL);
    EQ64(mixed("uL", 7u, -1LL), 7ULL * 1000003u - 1);
    EQ64(mixed("P", q), (unsigned long long)(-12000 + 'z'));
    printf("mixed %llx\n", mixed("icslLupPLi", 1, c, s, -100000L, -2LL, 0xffffffffu, "abc", q,
                                 0x7fffffff00000001LL, 9));
    EQ(twice(4, 10L, 20L, 30L, -5L), 55055);
    EQ(nth_string(2, "zero", "one", "two", "three")[1], 'w');
    EQ(after_many(1, 2, 3, 4, 5, 6, 7, 8, 9, 3, 4), 36 + 90 + 300 + 4000);
    printf("%d %u %x %X %o %c %s %ld %lu %lld %llu|%5d|%-5d|%05d|%3s|%-3s|%%\n", -1, 3000000000u,
           0xbeef, 0xbeef, 8, 'q', "str", -2147483647L - 1, 4294967295UL, -9000000000LL,
           18000000000ULL, 42, 42, 42, "a", "b");
    printf("%hd %hu %hhd %hhu\n", (short)-2, (unsigned short)65535, (signed char)-1, (unsigned char)255);
    snprintf(buf, sizeof buf, "%d-%s-%c-%lx", 12, "ab", 'c', 0xdeadbeefUL);
    printf("snprintf: %s\n", buf);
    EQ(snprintf(buf, 4, "%d", 123456), 6);
    EQ(buf[3], 0);
    EQ(buf[2], '3');
    return done("varargs");
}
