/* Function pointers: tables of them, as parameters and results, in struct
   members, compared, called through typedefs and through (*f)() and f()
   forms, returning narrow and struct values, and a callback-driven
   insertion sort. */
// variant gpulocal: -gpulocal
// variant dsplocal: -dsplocal | -dsp
#include "check.h"

// Calls integer operations through pointers that are stored in a table, returned from a function
// or passed as arguments. Each ops entry pairs a function with the unit that fold starts from, and
// main compares the folded results, the pointers picked by choose, and calls whose results are
// narrow or struct values. insertion_sort gets its ordering from a callback in the same way. The
// exit status is whatever done returns.
typedef int (*binop)(int, int);
struct op { const char *name; binop fn; int unit; };
struct point { int x, y; };

static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
static int mul(int a, int b) { return a * b; }
static int max(int a, int b) { return a > b ? a : b; }
static signed char low_byte(int x) { return (signed char)x; }
static unsigned short low_half(int x) { return (unsigned short)x; }
static struct point swap_point(struct point p) { struct point q; q.x = p.y; q.y = p.x; return q; }
static void set_flag(int *flag) { *flag = 1; }

static const struct op ops[] = {
    {"add", add, 0}, {"sub", sub, 0}, {"mul", mul, 1}, {"max", max, -1000}
};

// Combines from the left, starting with unit, so n of 0 returns unit itself. With sub the result
// is minus the sum: the eight values in main add up to 7 and give -7.
static int fold(binop f, int unit, const int *v, int n)
{
    int r = unit, i;
    for (i = 0; i < n; i++)
        r = f(r, v[i]);
    return r;
}

static binop choose(char c)
{
    switch (c) {
    case '+': return add;
    case '-': return sub;
    case '*': return &mul;
    default: return 0;
    }
}

static int compare_desc(const void *a, const void *b)
{
    return *(const int *)b - *(const int *)a;
}

// The element goes to cmp first and the saved value second, so a result above 0 moves the element
// right. Equal values stop the shift and keep their order.
static void insertion_sort(int *v, int n, int (*cmp)(const void *, const void *))
{
    int i, j, t;
    for (i = 1; i < n; i++) {
        // Saved first, because the shift overwrites v[i].
        t = v[i];
        for (j = i; j > 0 && cmp(&v[j - 1], &t) > 0; j--)
            v[j] = v[j - 1];
        v[j] = t;
    }
}

static int apply_twice(int (*f)(int, int), int x) { return (*f)(f(x, x), x); }

int main(void)
{
    static const int v[] = {3, -1, 4, 1, -5, 9, 2, -6};
    int w[8], i, flag = 0;
    void (*setter)(int *) = set_flag;
    signed char (*lb)(int) = low_byte;
    unsigned short (*lh)(int) = low_half;
    struct point (*sp)(struct point) = swap_point;
    struct point p = {1, 2};
    binop table[4];

    EQ(fold(ops[0].fn, ops[0].unit, v, 8), 7);
    EQ(fold(ops[1].fn, ops[1].unit, v, 8), -7);
    EQ(fold(ops[2].fn, ops[2].unit, v, 8), -6480);
    EQ(fold(ops[3].fn, ops[3].unit, v, 8), 9);
    for (i = 0; i < 4; i++)
        printf("%s: %d\n", ops[i].name, fold(ops[i].fn, ops[i].unit, v, 8));
    EQ(choose('+')(2, 3), 5);
    EQ((*choose('-'))(2, 3), -1);
    EQ(choose('*')(7, 6), 42);
    CHECK(choose('/') == 0);
    CHECK(choose('+') == add && choose('+') != sub);
    CHECK(choose('*') == ops[2].fn);
    EQ(apply_twice(add, 5), 15);
    EQ(apply_twice(mul, 3), 27);
    setter(&flag);
    EQ(flag, 1);
    // Only the low byte 0xff of 0x1ff survives, and as a signed char it is -1.
    EQ(lb(0x1ff), -1);
    EQ(lh(-1), 65535);
    p = sp(p);
    EQ(p.x * 10 + p.y, 21);
    EQ((*sp)(p).x, 1);
    for (i = 0; i < 4; i++)
        table[i] = ops[3 - i].fn;
    // The table is ops reversed, so this is max(4, 9) + add(4, 9) = 9 + 13.
    EQ(table[0](4, 9) + table[3](4, 9), 22);
    for (i = 0; i < 8; i++)
        w[i] = v[i];
    insertion_sort(w, 8, compare_desc);
    for (i = 0; i < 8; i++)
        printf("%d%c", w[i], i == 7 ? '\n' : ' ');
    EQ(w[0], 9);
    EQ(w[7], -6);
    return done("funcptr");
}
