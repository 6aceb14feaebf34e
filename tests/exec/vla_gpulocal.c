/* Variable-length arrays in code that runs from the GPU's local RAM: it
   calls the "gpu" copies of the VLA routines there. A block allocated in
   a loop body and left by continue, by a goto back over its declaration
   and by return, two-dimensional indexing and sizeof at run time. */
// tarn: -gpulocal
#include "check.h"

static int rows(int r, int c) {
    int m[r][c], i, j, s = 0;
    for (i = 0; i < r; i++)
        for (j = 0; j < c; j++)
            m[i][j] = i - j;
    for (i = 0; i < r; i++)
        s += m[i][c - 1];
    return s + (int)(sizeof m + sizeof m[0]);
}

static int loops(int n) {
    int k, i = 0, sum = 0;
    for (k = 0; k < 2000; k++) {
        int big[n];
        big[n - 1] = k;
        if (k & 1)
            continue;
        sum += big[n - 1];
    }
again:
    if (i < 2000) {
        char buf[n];
        buf[0] = 1;
        i += buf[0];
        goto again;
    }
    return sum + i;
}

static int find(int n, int x) {
    int a[n], i;
    for (i = 0; i < n; i++)
        a[i] = i * 3;
    for (i = 0; i < n; i++)
        if (a[i] == x)
            return i;
    return -1;
}

int main(void) {
    printf("rows %d\n", rows(4, 5));
    printf("loops %d\n", loops(256));
    printf("find %d %d\n", find(300, 30), find(300, 31));
    return done("vla_gpulocal");
}
