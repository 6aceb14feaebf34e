/* Integer matrices as numeric code writes them: fixed 2-D arrays passed
   as pointers to rows, variable-sized ones in flat storage with an index
   macro, multiplication, transposition in place, determinant by fraction-
   free elimination (Bareiss), and the identity A * inverse-adjugate =
   det * I. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>

// Computes products, transposes, determinants and adjugates of integer matrices without fractions.
// Fixed 4 x 4 matrices travel as pointers to rows, while det takes flat row-major storage so that
// it serves both the full matrix and the 3 x 3 minors. adjugate builds its entries from det, and
// main multiplies the result by the matrix to confirm that the determinant appears on the diagonal
// and zero elsewhere.
#define N 4
#define AT(m, cols, i, j) ((m)[(i) * (cols) + (j)])

typedef long matrix[N][N];

// r must be a different array from a and b, because its elements are written while theirs are
// still being read.
static void mul(long (*r)[N], const long (*a)[N], const long (*b)[N])
{
    int i, j, k;
    for (i = 0; i < N; i++)
        for (j = 0; j < N; j++) {
            long s = 0;
            for (k = 0; k < N; k++)
                s += a[i][k] * b[k][j];
            r[i][j] = s;
        }
}

static void transpose(long m[N][N])
{
    int i, j;
    // Starting j above the diagonal swaps each pair once; starting at 0 would swap every pair
    // back.
    for (i = 0; i < N; i++)
        for (j = i + 1; j < N; j++) {
            long t = m[i][j];
            m[i][j] = m[j][i];
            m[j][i] = t;
        }
}

/* Determinant of an n x n matrix in flat storage, by Bareiss elimination. */
static long det(const long *src, int n)
{
    // The 64 cells allow n up to 8. Elimination works on this copy, so the caller's matrix
    // survives, and prev starts at 1 because the first step has no earlier pivot.
    long m[64], prev = 1;
    int i, j, k, sign = 1;
    for (i = 0; i < n * n; i++)
        m[i] = src[i];
    for (k = 0; k < n - 1; k++) {
        if (AT(m, n, k, k) == 0) {
            // Looks below for a row with a nonzero entry in this column; if there is none, the
            // determinant is 0.
            for (i = k + 1; i < n && AT(m, n, i, k) == 0; i++)
                ;
            if (i == n)
                return 0;
            for (j = 0; j < n; j++) {
                long t = AT(m, n, k, j);
                AT(m, n, k, j) = AT(m, n, i, j);
                AT(m, n, i, j) = t;
            }
            // Exchanging two rows negates the determinant.
            sign = -sign;
        }
        // Division by the previous pivot leaves no remainder in this scheme, so integers suffice.
        // For flat, the first step turns the lower right block into -16 26 / 46 40; the second
        // gives (40 * -16 - 46 * 26) / 6 = -306, the determinant. The products must fit in a long.
        for (i = k + 1; i < n; i++)
            for (j = k + 1; j < n; j++)
                AT(m, n, i, j) = (AT(m, n, i, j) * AT(m, n, k, k) - AT(m, n, i, k) * AT(m, n, k, j)) / prev;
        prev = AT(m, n, k, k);
    }
    return sign * AT(m, n, n - 1, n - 1);
}

static void adjugate(long (*adj)[N], const long (*a)[N])
{
    long minor[(N - 1) * (N - 1)];
    int i, j, r, c;
    for (i = 0; i < N; i++)
        for (j = 0; j < N; j++) {
            // k fills the minor row by row, skipping row i and column j, and ends at 9.
            int k = 0;
            for (r = 0; r < N; r++)
                for (c = 0; c < N; c++)
                    if (r != i && c != j)
                        minor[k++] = a[r][c];
            // The swapped indices transpose the cofactors, as the adjugate requires; the sign is
            // negative where i + j is odd.
            adj[j][i] = ((i + j) % 2 ? -1 : 1) * det(minor, N - 1);
        }
}

static void print(const char *name, const long (*m)[N])
{
    int i, j;
    printf("%s:\n", name);
    for (i = 0; i < N; i++) {
        for (j = 0; j < N; j++)
            printf("%6ld", m[i][j]);
        printf("\n");
    }
}

int main(void)
{
    matrix a = {{2, -1, 0, 3}, {1, 4, -2, 0}, {0, 5, 1, -1}, {3, 0, 2, 2}};
    matrix b, p, adj;
    long flat[9] = {6, 1, 1, 4, -2, 5, 2, 8, 7};
    long singular[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
    long swap_needed[9] = {0, 1, 2, 1, 0, 3, 4, -3, 8};
    int i, j, ok = 1;
    long d;

    // transpose works in place, so b takes a copy and a stays unchanged for the later products.
    for (i = 0; i < N; i++)
        for (j = 0; j < N; j++)
            b[i][j] = a[i][j];
    transpose(b);
    // The cast adds const to the row type, which C before C23 does not do implicitly for pointers
    // to arrays.
    print("transposed", (const long (*)[N])b);
    mul(p, (const long (*)[N])a, (const long (*)[N])b);
    print("a * a^T", (const long (*)[N])p);
    // The rows of a lie next to each other, so its first element can stand for flat storage with 4
    // columns.
    d = det(&a[0][0], N);
    printf("det a %ld, det 3x3 %ld %ld %ld\n", d, det(flat, 3), det(singular, 3), det(swap_needed, 3));
    adjugate(adj, (const long (*)[N])a);
    mul(p, (const long (*)[N])a, (const long (*)[N])adj);
    for (i = 0; i < N; i++)
        for (j = 0; j < N; j++)
            if (p[i][j] != (i == j ? d : 0))
                ok = 0;
    print("adjugate", (const long (*)[N])adj);
    printf("a * adj == det * I: %s\n", ok ? "yes" : "no");
    printf("sizeof matrix %u row %u\n", (unsigned)sizeof(matrix), (unsigned)sizeof a[0]);
    return !ok;
}
