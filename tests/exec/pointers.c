/* Pointers and arrays: arithmetic on every element size, differences,
   comparisons, negative indices, pointers to pointers, to arrays and
   into two-dimensional arrays, arrays of pointers, void pointers, and
   writes through pointers of each width into shared storage. */
// variant dsplocal: -dsplocal | -dsp
#include <stddef.h>
#include "check.h"

// Fills static arrays of int, long long, short and char through moving pointers, then checks that
// distances, indices and loaded values agree with the element sizes. Further groups check
// comparisons, several levels of indirection, overlapping union members and pointer sizes. The
// groups can run in any order, since only arithmetic uses the static arrays and it fills them
// before reading. The expected numbers assume 4-byte int, long and pointers.
static int grid[4][5];
static long long wide[6];
static short halves[7];
static char bytes[9];

static int sum_row(const int *row, int n)
{
    // n must not be negative, because the loop ends only when the test sees 0.
    int s = 0;
    while (n--)
        s += *row++;
    return s;
}

// The 5 belongs to the pointer type, so g + 1 moves a whole row, and passing grid + 2 sums
// elements 10 to 19.
static int sum_grid(int (*g)[5], int rows)
{
    int s = 0, i, j;
    for (i = 0; i < rows; i++)
        for (j = 0; j < 5; j++)
            s += g[i][j];
    return s;
}

static void swap(int **a, int **b)
{
    // Exchanges what the two callers' pointers point at; the ints themselves stay in place.
    int *t = *a;
    *a = *b;
    *b = t;
}

static void arithmetic(void)
{
    int i, *p, *q;
    short *sp;
    long long *lp;
    char *cp;

    // Each element is three times its flat index, so grid[2][1], at index 11, holds 33.
    for (i = 0; i < 20; i++)
        grid[i / 5][i % 5] = i * 3;
    p = &grid[0][0];
    q = &grid[3][4];
    EQ(q - p, 19);
    EQ(p - q, -19);
    EQ(*(p + 7), 21);
    EQ(p[7], 21);
    EQ(7[p], 21);
    EQ(*(q - 2), 51);
    EQ(q[-19], 0);
    EQ(grid[2][1], 33);
    EQ(*(*(grid + 2) + 1), 33);
    EQ(sum_row(grid[1], 5), 15 + 18 + 21 + 24 + 27);
    EQ(sum_grid(grid, 4), 3 * 190);
    EQ(sum_grid(grid + 2, 2), 3 * (10 + 11 + 12 + 13 + 14 + 15 + 16 + 17 + 18 + 19));
    EQ((char *)&grid[1][0] - (char *)&grid[0][0], 20);
    EQ(sizeof grid / sizeof grid[0], 4);

    sp = halves;
    lp = wide;
    cp = bytes;
    // i lands in both words: for i = 3 the value is 0x600000003, giving 6 after a shift by 32 and
    // 3 when cut to 32 bits.
    for (i = 0; i < 6; i++)
        *lp++ = (long long)i << 33 | (unsigned)i;
    for (i = 0; i < 7; i++)
        *sp++ = (short)(-i * 1000);
    for (i = 0; i < 9; i++)
        *cp++ = (char)(i * 20 - 80);
    EQ(lp - wide, 6);
    EQ((char *)lp - (char *)wide, 48);
    EQ((char *)sp - (char *)halves, 14);
    EQ(cp - bytes, 9);
    EQ(halves[6], -6000);
    EQ(sp[-1], -6000);
    EQ(bytes[8], 80);
    // Needs plain char to be signed; an unsigned one would hold 176.
    EQ(cp[-9], -80);
    EQ((unsigned long)(wide[5] >> 33), 5);
    EQ((unsigned long)wide[3], 3);
    lp = &wide[2];
    EQ((unsigned long)(lp[1] >> 32), 6);
    // The checks from here on form a chain: lp steps to 1, is read there, moves to 2, then to 4
    // and back to 1, so their order matters.
    EQ((unsigned long)*--lp, 1);
    EQ((unsigned long)*lp++, 1);
    EQ((unsigned long)*lp, 2);
    lp += 2;
    EQ(lp - wide, 4);
    lp -= 3;
    EQ(lp - wide, 1);
}

static void comparisons(void)
{
    int a[4] = {1, 2, 3, 4};
    int *p = a, *q = a + 3, *null = 0;
    void *v = a + 2;

    CHECK(p < q && q > p && p <= q && q >= p && p != q);
    CHECK(p + 3 == q);
    CHECK(!(p > q));
    CHECK(null == 0 && !null && p != null);
    CHECK(v == a + 2 && (int *)v - p == 2);
    CHECK(*(int *)v == 3);
    // Only the address one past the end is formed; nothing is read there.
    CHECK(&a[4] > &a[3]);          /* one past the end */
    CHECK((p ? 1 : 0) == 1 && (null ? 1 : 0) == 0);
    CHECK(p && !null);
}

static void indirection(void)
{
    int x = 10, y = 20, *px = &x, *py = &y, **pp = &px, ***ppp = &pp;
    int *arr[3];
    int (*pa)[4];
    int four[4] = {5, 6, 7, 8};

    **pp = 11;
    EQ(x, 11);
    ***ppp += 1;
    EQ(x, 12);
    // Afterwards px points to y and py to x, while pp still points to px.
    swap(&px, &py);
    EQ(*px, 20);
    EQ(*py, 12);
    *pp = &y;
    EQ(**pp, 20);
    arr[0] = &x; arr[1] = &y; arr[2] = four;
    EQ(*arr[0] + *arr[1] + arr[2][3], 40);
    pa = &four;
    EQ((*pa)[2], 7);
    EQ(sizeof *pa, 16);
    (*pa)[0] = 50;
    EQ(four[0], 50);
    EQ(*(pa[0] + 1), 6);
    EQ(*&*&x, 12);
}

static void mixed_widths(void)
{
    union { unsigned long l; unsigned short s[2]; unsigned char b[4]; } u;
    unsigned char *b = u.b;
    int i;
    for (i = 0; i < 4; i++)
        b[i] = (unsigned char)(0x11 * (i + 1));
    /* Whatever the byte order, writing bytes and reading them back through
       the same pointers keeps each one. */
    for (i = 0; i < 4; i++)
        EQ(u.b[i], 0x11 * (i + 1));
    // s[1] covers b[2] and b[3] in either byte order, so b[0] and b[1] must survive.
    u.s[1] = 0xbeef;
    EQ(u.s[1], 0xbeef);
    EQ(u.b[0], 0x11);
    EQ(u.b[1], 0x22);
    u.l = 0;
    EQ(u.s[0] | u.s[1], 0);
}

static void ptrdiff_and_size(void)
{
    char buf[100];
    char *end = buf + sizeof buf;
    ptrdiff_t d = end - buf;
    size_t n = sizeof buf;
    EQ(d, 100);
    EQ(n, 100);
    EQ(sizeof(int *), 4);
    EQ(sizeof(char *), 4);
    EQ(sizeof(void (*)(void)), 4);
}

int main(void)
{
    arithmetic();
    comparisons();
    indirection();
    mixed_widths();
    ptrdiff_and_size();
    return done("pointers");
}
