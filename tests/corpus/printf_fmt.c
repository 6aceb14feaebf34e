/* printf formatting as reports use it: widths and precisions (also by
   '*'), the flags - 0 + space and #, every integer size from hh to ll and
   the size_t/ptrdiff_t/intmax_t ones, strings cut by a precision, and
   snprintf's truncation and return value. Also a table printer that pads
   columns computed at run time. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <stdint.h>
#include <stddef.h>
#include <limits.h>

struct row { const char *name; int qty; unsigned price; };

static void table(const struct row *rows, int n)
{
    int i, w = 4;
    long total = 0;
    for (i = 0; i < n; i++) {
        int len = 0;
        while (rows[i].name[len])
            len++;
        if (len > w)
            w = len;
    }
    printf("|%-*s|%5s|%9s|\n", w, "item", "qty", "price");
    for (i = 0; i < n; i++) {
        printf("|%-*s|%5d|%6u.%02u|\n", w, rows[i].name, rows[i].qty, rows[i].price / 100,
               rows[i].price % 100);
        total += (long)rows[i].qty * rows[i].price;
    }
    printf("|%*s|%9ld|\n", w + 6, "total", total);
}

int main(void)
{
    static const struct row rows[] = {{"bolts", 120, 15}, {"washers", 5, 1999}, {"nut", -3, 250}};
    char small[8];
    int n;
    ptrdiff_t d = &rows[2] - &rows[0];
    size_t z = sizeof rows;
    intmax_t j = -1234567890123LL;

    printf("[%d] [%5d] [%-5d] [%05d] [%+d] [% d] [%+05d]\n", 42, 42, 42, 42, 42, 42, 42);
    printf("[%d] [%5d] [%-5d] [%05d] [%+d] [% d]\n", -42, -42, -42, -42, -42, -42);
    printf("[%.3d] [%8.3d] [%-8.3d] [%.0d] [%.0d]\n", 7, -7, 7, 0, 1);
    printf("[%x] [%X] [%#x] [%#o] [%o] [%#X] [%08x]\n", 48879, 48879, 48879, 8, 8, 0, 0xbeef);
    printf("[%u] [%u] [%d] [%d]\n", 0u, UINT_MAX, INT_MAX, INT_MIN);
    printf("[%hhd] [%hhu] [%hd] [%hu]\n", (signed char)-1, (unsigned char)255, (short)-32768,
           (unsigned short)65535);
    printf("[%ld] [%lu] [%lx]\n", LONG_MIN, ULONG_MAX, 0x7fffffffL);
    printf("[%lld] [%llu] [%llx] [%20lld]\n", LLONG_MIN, ULLONG_MAX, 0x123456789abcdefLL, -1LL);
    printf("[%zu] [%td] [%jd]\n", z, d, j);
    printf("[%s] [%10s] [%-10s] [%.3s] [%10.2s] [%.*s]\n", "text", "text", "text", "text",
           "text", 2, "text");
    printf("[%c%c%c] [%3c] [%-3c] [%%]\n", 'a', 'b', 'c', 'x', 'y');
    printf("[%*d] [%-*d] [%.*d]\n", 6, 1, 6, 2, 4, 3);
    n = snprintf(small, sizeof small, "%s-%d", "overflow", 12345);
    printf("snprintf %d [%s]\n", n, small);
    n = snprintf(NULL, 0, "%05d|%x", 42, 255);
    printf("needed %d\n", n);
    n = sprintf(small, "%3d%%", 99);
    printf("sprintf %d [%s]\n", n, small);
    table(rows, 3);
    return 0;
}
