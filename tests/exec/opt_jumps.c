/* The shapes jump optimization rewrites, run over many inputs and printed:
   merged labels, a conditional branch over a BRA, instructions common to
   the ends or the starts of both arms (with the compare reading or not
   reading what they write, through pointers and globals), branches to
   branches, dead code after returns, gotos into loops, volatile stores in
   both arms, and the loop shapes that get preheaders. The output comes from
   the host compiler. */
// variant gpulocal: -gpulocal
#include <stdio.h>

int g;
volatile int v;
int arr[8];

static int twolabels(int a)
{
    int x = 0;
    if (a == 1) goto l1;
    if (a == 2) goto l2;
    x = 5;
l1:
l2:
    x = x + 1;
    return x;
}

static int inv(int a, int b)
{
    for (;;) {
        if (a > b) break;
        a = a + 3;
    }
    return a;
}

static int join(int a)
{
    int x, y;
    if (a) { y = 2; x = a + 1; } else { y = 3; x = a + 1; }
    return x * 10 + y;
}

static int hoist(int a, int y)
{
    int x;
    if (y > 0) { x = 1; a = a + 2; } else { x = 1; a = a + 3; }
    return x + a;
}

static int nohoist(int x)
{
    int r;
    if (x > 0) { x = 1; r = 2; } else { x = 1; r = 3; }
    return x + r;
}

static int through(int *p, int k)
{
    if (*p > k) { *p = k; g = 1; } else { *p = k; g = 2; }
    return *p + g;
}

static int global_compare(int *p)
{
    if (g > 1) { *p = 7; arr[1] = 1; } else { *p = 7; arr[1] = 2; }
    return g + arr[1];
}

static int chain(int a, int b)
{
    do {
        if (b) goto out;
        a = a - 1;
        if (a & 1) continue;
        b = a > 20;
    } while (a > 5);
out:
    return a * 100 + b;
}

static int weird(int a)
{
    if (a & 1) goto in;
    while (a < 40) {
        a = a + 2;
in:
        a = a + 3;
    }
    return a;
}

static int after_return(int a)
{
    if (a) return a * 2;
    return -1;
    a = a + 1;
    return a;
}

static void vol(int a)
{
    if (a) { g = 2; v = 1; } else { g = 3; v = 1; }
}

static int nested(int n)
{
    int i, j, s = 0;
    for (i = 0; i < n; i++) {
        for (j = i; j < n; j++) {
            if (j == 5) break;
            s += i * j;
        }
        if (s > 200) return s;
    }
    return s;
}

static int switchy(int a)
{
    switch (a & 7) {
    case 0: case 1: return a;
    case 2: a += 5; break;
    case 3: a -= 2;
    case 4: a *= 3; break;
    default: break;
    }
    return a;
}

int main(void)
{
    int i, k, sum = 0, x;
    for (i = -3; i < 12; i++) {
        printf("%d: %d %d %d %d %d %d", i, twolabels(i), inv(i, 7), join(i), hoist(i, i - 4), nohoist(i),
               chain(i + 10, i & 1));
        x = i;
        k = through(&x, 3);
        printf(" %d %d", k, x);
        g = i & 3;
        k = global_compare(&x);
        printf(" %d %d %d %d %d %d\n", k, x, weird(i), after_return(i), nested(i), switchy(i));
        vol(i & 1);
        sum += g + v;
    }
    for (k = 0; k < 8; k++) arr[k] = k * k;
    for (k = 7; k > 0; k--) sum += arr[k] - arr[k - 1];
    printf("sum %d\n", sum);
    return 0;
}
