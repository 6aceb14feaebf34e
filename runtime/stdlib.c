/* stdlib.h without the heap (malloc.c): integer arithmetic helpers, the
   string-to-integer conversions with the C standard's overflow rules
   (errno ERANGE and the saturated value; EINVAL for a base other than 0
   and 2..36), rand, qsort and bsearch, atexit, getenv, errno itself, the
   intmax_t functions of inttypes.h, and the target of a failed assert. */
#include <errno.h>
#include <inttypes.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

int errno;

int abs(int x)
{
    return x < 0 ? -x : x;
}

long labs(long x)
{
    return x < 0 ? -x : x;
}

long long llabs(long long x)
{
    return x < 0 ? -x : x;
}

intmax_t imaxabs(intmax_t x)
{
    return x < 0 ? -x : x;
}

div_t div(int numer, int denom)
{
    div_t r;
    r.quot = numer / denom;
    r.rem = numer % denom;
    return r;
}

ldiv_t ldiv(long numer, long denom)
{
    ldiv_t r;
    r.quot = numer / denom;
    r.rem = numer % denom;
    return r;
}

lldiv_t lldiv(long long numer, long long denom)
{
    lldiv_t r;
    r.quot = numer / denom;
    r.rem = numer % denom;
    return r;
}

imaxdiv_t imaxdiv(intmax_t numer, intmax_t denom)
{
    imaxdiv_t r;
    r.quot = numer / denom;
    r.rem = numer % denom;
    return r;
}

static int digit_value(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

/* The conversion shared by the strto* functions: white space, a sign, a
   "0x" prefix for base 16 or 0, digits. The magnitude may reach limit
   (negative_limit after a minus sign); beyond it errno becomes ERANGE and
   the result is the limit, negated for a signed result. An unsigned
   result (negative_limit == limit) is negated as C says, modulo 2^n. */
static unsigned long long convert(const char *s, char **end, int base, unsigned long long limit,
                                  unsigned long long negative_limit)
{
    const char *p = s;
    unsigned long long v = 0, cut;
    int negative = 0, any = 0, over = 0, cutdigit, d;
    if (base < 0 || base == 1 || base > 36) {
        errno = EINVAL;
        if (end)
            *end = (char *)s;
        return 0;
    }
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        digit_value(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = *p == '0' ? 8 : 10;
    }
    if (negative)
        limit = negative_limit;
    cut = limit / (unsigned)base;
    cutdigit = (int)(limit % (unsigned)base);
    for (; (d = digit_value(*p)) < base; p++) {
        any = 1;
        if (v > cut || (v == cut && d > cutdigit))
            over = 1;
        else
            v = v * (unsigned)base + (unsigned)d;
    }
    if (end)
        *end = (char *)(any ? p : s);
    if (over) {
        errno = ERANGE;
        v = limit;
        if (limit != negative_limit)
            return negative ? 0 - v : v;
        return v;
    }
    return negative ? 0 - v : v;
}

unsigned long strtoul(const char *s, char **end, int base)
{
    return (unsigned long)convert(s, end, base, ULONG_MAX, ULONG_MAX);
}

long strtol(const char *s, char **end, int base)
{
    return (long)convert(s, end, base, LONG_MAX, (unsigned long long)LONG_MAX + 1);
}

unsigned long long strtoull(const char *s, char **end, int base)
{
    return convert(s, end, base, ULLONG_MAX, ULLONG_MAX);
}

long long strtoll(const char *s, char **end, int base)
{
    return (long long)convert(s, end, base, LLONG_MAX, (unsigned long long)LLONG_MAX + 1);
}

intmax_t strtoimax(const char *s, char **end, int base)
{
    return strtoll(s, end, base);
}

uintmax_t strtoumax(const char *s, char **end, int base)
{
    return strtoull(s, end, base);
}

int atoi(const char *s)
{
    return (int)strtol(s, 0, 10);
}

long atol(const char *s)
{
    return strtol(s, 0, 10);
}

long long atoll(const char *s)
{
    return strtoll(s, 0, 10);
}

/* A 32-bit xorshift generator (shifts and exclusive ors only: the cores
   multiply only 16 bits at a time). The seed is mixed with a constant so
   that srand(0) works; srand(1) is the state at start. */
#define SEED_MIX 0x9E3779B9UL
static unsigned long rand_state = SEED_MIX ^ 1;

void srand(unsigned int seed)
{
    rand_state = seed ^ SEED_MIX;
    if (!rand_state)
        rand_state = 1;
}

int rand(void)
{
    unsigned long x = rand_state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rand_state = x;
    return (int)(x >> 1);
}

/* Swaps two elements; by longs when the caller found that size and base
   allow it. */
static void swap(char *a, char *b, size_t size, int by_longs)
{
    if (by_longs) {
        long *x = (long *)a, *y = (long *)b, t;
        for (size >>= 2; size; size--) {
            t = *x;
            *x++ = *y;
            *y++ = t;
        }
    } else {
        char t;
        for (; size; size--) {
            t = *a;
            *a++ = *b;
            *b++ = t;
        }
    }
}

typedef int (*compare_fn)(const void *, const void *);

/* Quicksort with the median of three as pivot, insertion sort below 8
   elements, and a loop on the larger part so the recursion stays
   logarithmic. */
static void sort(char *lo, size_t n, size_t size, compare_fn cmp, int by_longs)
{
    while (n >= 8) {
        char *mid = lo + (n >> 1) * size, *last = lo + (n - 1) * size, *i, *j;
        size_t left;
        if (cmp(mid, lo) < 0)
            swap(mid, lo, size, by_longs);
        if (cmp(last, mid) < 0) {
            swap(last, mid, size, by_longs);
            if (cmp(mid, lo) < 0)
                swap(mid, lo, size, by_longs);
        }
        swap(lo, mid, size, by_longs); /* the pivot waits at lo */
        i = lo + size;
        j = last;
        for (;;) {
            while (i <= j && cmp(i, lo) < 0)
                i += size;
            while (i <= j && cmp(j, lo) > 0)
                j -= size;
            if (i >= j)
                break;
            swap(i, j, size, by_longs);
            i += size;
            j -= size;
        }
        swap(lo, j, size, by_longs);
        left = (size_t)(j - lo) / size;
        if (left < n - left - 1) {
            sort(lo, left, size, cmp, by_longs);
            lo = j + size;
            n = n - left - 1;
        } else {
            sort(j + size, n - left - 1, size, cmp, by_longs);
            n = left;
        }
    }
    if (n > 1) {
        char *end = lo + n * size, *p, *q;
        for (p = lo + size; p < end; p += size)
            for (q = p; q > lo && cmp(q - size, q) > 0; q -= size)
                swap(q - size, q, size, by_longs);
    }
}

void qsort(void *base, size_t count, size_t size, int (*compare)(const void *, const void *))
{
    if (count < 2 || size == 0)
        return;
    sort(base, count, size, compare, (size & 3) == 0 && ((size_t)base & 3) == 0);
}

void *bsearch(const void *key, const void *base, size_t count, size_t size,
              int (*compare)(const void *, const void *))
{
    const char *lo = base;
    while (count) {
        const char *mid = lo + (count >> 1) * size;
        int c = compare(key, mid);
        if (c == 0)
            return (void *)mid;
        if (c > 0) {
            lo = mid + size;
            count -= (count >> 1) + 1;
        } else {
            count >>= 1;
        }
    }
    return 0;
}

/* exit (runtime/io.s) calls _exit_hook, when set, before the program
   ends; atexit sets it to the function that runs the registered ones. */
#define ATEXIT_MAX 32
extern void (*_exit_hook)(void);
static void (*at_exit[ATEXIT_MAX])(void);
static int at_exit_count;

static void run_at_exit(void)
{
    while (at_exit_count > 0)
        at_exit[--at_exit_count]();
}

int atexit(void (*function)(void))
{
    if (at_exit_count == ATEXIT_MAX)
        return -1;
    at_exit[at_exit_count++] = function;
    _exit_hook = run_at_exit;
    return 0;
}

/* There is no environment. */
char *getenv(const char *name)
{
    if (!name)
        return 0;
    return 0;
}

void __assert_fail(const char *expr, const char *file, int line)
{
    printf("%s:%d: assertion failed: %s\n", file, line, expr);
    abort();
}
