/* Variable-length arrays: sizeof computed at run time (of objects, types,
   expressions, with the operand evaluated only when it is a VLA), two- and
   three-dimensional arrays, VLA parameters whose dimensions name earlier
   parameters, [*] prototypes, typedefs that fix their size when declared,
   pointers to VLAs with run-time scaled arithmetic, and a VLA in main,
   which returns 0 by falling off its end. (Too big for the GPU's local
   RAM; vla_scopes.c runs there.) Small functions that use VLAs
   are called many times: a later inliner must leave them alone
   (FI_USES_VLA) or keep the stack right. */
// variant dsplocal: -dsplocal | -dsp
// variant temps-in-variables: -O=2
#include "check.h"

int weighted(int rows, int cols, int m[rows][cols]);
int sum_of(int n, const int a[*]);
int sum_of(int n, const int a[n]) {
    int s = 0, i;
    for (i = 0; i < n; i++)
        s += a[i];
    return s;
}

int weighted(int rows, int cols, int m[rows][cols]) {
    int s = 0, i, j;
    for (i = 0; i < rows; i++)
        for (j = 0; j < cols; j++)
            s += m[i][j] * (i + 1);
    EQ(sizeof *m, cols * sizeof(int));
    EQ(sizeof m[rows - 1], cols * sizeof(int));
    return s;
}

/* Qualifiers and static in the brackets of a VLA parameter, a [*]
   prototype of a pointer to a VLA, and a dimension computed from a
   parameter. */
static int last_of(int n, const int a[static n]) { return a[n - 1]; }
static int first_of(int n, int a[const n]) { return a[0] + n; }
int corner(int r, int c, int (*m)[*]);
int corner(int r, int c, int (*m)[c]) { return m[r - 1][c - 1] + (int)sizeof *m; }
static int doubled(int n, int m[][n * 2]) { return m[1][n * 2 - 1] + (int)sizeof m[0]; }

/* A pointer-to-VLA parameter whose row size comes from the parameter
   before it. */
static int column(int c, int (*rows)[c], int count, int k) {
    int s = 0, i;
    for (i = 0; i < count; i++)
        s += rows[i][k];
    EQ(sizeof rows[0], c * sizeof(int));
    return s + (int)(rows[count - 1] - rows[0]);
}

static int squares(int n) {
    int a[n], i, s = 0;
    EQ(sizeof a, n * sizeof(int));
    EQ(sizeof(a) / sizeof(a[0]), n);
    for (i = 0; i < n; i++)
        a[i] = i * i;
    for (i = 0; i < n; i++)
        s += a[i];
    return s;
}

static int sizes(int n) {
    int i = 0;
    char c[n];
    short s[n + 1];
    long long w[2 * n];
    struct { char tag; int v; } recs[n];
    EQ(sizeof c, n);
    EQ(sizeof s, (n + 1) * 2);
    EQ(sizeof w, 16 * n);
    EQ(sizeof recs, 8 * n);
    EQ(sizeof(int[n][3]), 12 * n);
    EQ(sizeof(char[n + 2]), n + 2);
    /* Only an operand of VLA type is evaluated. */
    EQ(sizeof(s[i++]), 2);
    EQ(i, 0);
    {
        int m[n][n];
        EQ(sizeof(m[i++]), n * sizeof(int));
        EQ(i, 1);
        EQ(sizeof(*&m), n * n * sizeof(int));
    }
    c[0] = 'x';
    s[n] = -7;
    w[2 * n - 1] = 1LL << 40;
    recs[n - 1].v = 9;
    printf("sizes %d: %c %d %lld %d\n", n, c[0], s[n], w[2 * n - 1], recs[n - 1].v);
    return i;
}

static void three_d(int a, int b, int c) {
    int m[a][b][c], i, j, k;
    int (*p)[b][c] = m;
    int (*q)[c];
    for (i = 0; i < a; i++)
        for (j = 0; j < b; j++)
            for (k = 0; k < c; k++)
                m[i][j][k] = i * 100 + j * 10 + k;
    EQ(sizeof m, a * b * c * sizeof(int));
    EQ(sizeof m[0], b * c * sizeof(int));
    EQ(sizeof m[0][0], c * sizeof(int));
    p++;
    q = m[1];
    EQ(p - m, 1);
    EQ(&m[a - 1][b - 1][c - 1] - &m[0][0][0], a * b * c - 1);
    printf("3d: %d %d %d %d\n", m[a - 1][b - 1][c - 1], p[0][1][2], q[2][1], (*p)[b - 1][0]);
}

static int typedefs(int n) {
    typedef int Row[n];
    Row r;
    Row grid[3];
    int i;
    n = 100;  /* the typedef keeps the size it had */
    EQ(sizeof r, 4 * sizeof(int));
    EQ(sizeof(Row), 4 * sizeof(int));
    EQ(sizeof grid, 3 * sizeof r);
    for (i = 0; i < 4; i++)
        r[i] = i + 1;
    grid[2][3] = r[3] * 10;
    return grid[2][3] + r[0];
}

static int pointer_steps(int r, int c) {
    static int storage[60];
    int (*m)[c] = (int (*)[c])storage;
    int (*p)[c], (*e)[c];
    int i, j;
    for (i = 0; i < r; i++)
        for (j = 0; j < c; j++)
            m[i][j] = i * c + j;
    p = m + r - 1;
    e = m;
    EQ(p - e, r - 1);
    p--;
    e += 2;
    EQ((char *)e - (char *)m, 2 * c * sizeof(int));
    i = p[0][1] * 1000 + e[0][c - 1] * 10;
    return i + (*++e)[0];
}

/* A type name's run-time dimension is evaluated each time its expression
   is: in loop conditions and in a for statement's step. */
static int conditions(void) {
    static int store[40];
    int n = 9, k = 0, total = 0, i, m;
    while (k < (int)sizeof(char[n])) {
        k++;
        n--;
    }
    for (i = 0, m = 3; i < (int)sizeof(short[m]); i += 2, m--)
        total += i;
    for (i = 0, m = 1; m < 5; m++, i += sizeof(int[m]))
        total += i;
    int (*p)[n] = (int (*)[n])store;
    p[1][0] = 5;
    EQ(store[n], 5);
    EQ(sizeof(*(int (*)[n + 1])store), (n + 1) * sizeof(int));
    return k * 1000 + total;
}

static int called(int n) {
    int t[n];
    t[0] = n;
    t[n - 1] = 1;
    return t[0] + t[n - 1];
}

int main(void) {
    int m[3][4], v[5] = {1, 2, 3, 4, 5}, i, j, total = 0;
    int n = 6;
    for (i = 0; i < 3; i++)
        for (j = 0; j < 4; j++)
            m[i][j] = i * 4 + j;
    printf("weighted %d\n", weighted(3, 4, m));
    printf("sum_of %d\n", sum_of(5, v));
    printf("brackets %d %d %d %d\n", last_of(5, v), first_of(5, v), corner(3, 4, m), doubled(2, m));
    printf("column %d %d\n", column(4, m, 3, 2), column(2, (int (*)[2])m, 6, 1));
    printf("squares %d %d\n", squares(1), squares(20));
    sizes(1);
    sizes(5);
    three_d(2, 3, 4);
    three_d(3, 2, 5);
    printf("typedefs %d\n", typedefs(4));
    printf("pointer_steps %d\n", pointer_steps(5, 6));
    printf("conditions %d\n", conditions());
    /* 2000 calls: each gives its block back, or the stack would run out. */
    for (i = 0; i < 2000; i++)
        total += called(100 + (i & 7));
    printf("called %d\n", total);
    {
        int mv[n];
        mv[n - 1] = done("vla");
        if (mv[n - 1] != 0)
            return mv[n - 1];
    }
    int last[n];
    last[0] = 0;
    (void)last;
}
