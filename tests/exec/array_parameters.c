/* C99 array-parameter declarators: 'static' and qualifiers inside the
   brackets of a parameter (the qualifiers apply to the pointer the
   parameter becomes), and '[*]' in prototypes (of pointers the functions are
   called through), for a plain array and for a pointer to rows. */
#include <stdio.h>

static int sum3(int x[static 3]) { return x[0] + x[1] + x[2]; }
static int first(const int x[const 5]) { return x[0]; }
static int second(int x[restrict]) { return x[1]; }
static int diag(int n, int (*m)[3])
{
    int i, s = 0;
    for (i = 0; i < n; i++) s += m[i][i];
    return s;
}
static void fill(int n, int a[static const restrict 4])
{
    int i;
    for (i = 0; i < n; i++) a[i] = i * i;
}
static int diff(int a[], int b[]) { return a[0] - b[0]; }
/* '[*]' in prototypes that the functions above are called through */
typedef int rows_fn(int, int (*)[*]);
static int (*const diff_p)(int a[*], int b[const *]) = diff;
static int corner(int rows, int m[static 2][3]) { return m[rows - 1][2]; }
static int (*pick(int which))(int [static 3])
{
    (void)which;
    return sum3;
}

int main(void)
{
    int a[5] = { 1, 2, 3, 4, 5 };
    int m[3][3] = { { 1, 0, 0 }, { 0, 2, 0 }, { 0, 0, 3 } };
    int b[4];
    rows_fn *rows = diag;
    fill(4, b);
    printf("%d %d %d %d\n", sum3(a), first(a), second(a), rows(3, m));
    printf("%d %d %d %d\n", b[3], diff_p(a + 4, a), corner(3, m), pick(0)(a + 2));
    return 0;
}
