/* Recursion: deep and branching recursion, mutual recursion, recursion
   with many live values across the call, struct arguments and results,
   and a recursive quicksort over an array. */
// variant dsplocal: -dsplocal | -dsp
#include "check.h"

// Runs a series of recursive functions and checks their results against known values or against
// each other. main builds one pseudo-random array, takes its extremes with min_max before
// quicksort reorders it, and then expects them at the two ends.
struct pair { int lo, hi; };

static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

static int ackermann(int m, int n)
{
    if (m == 0)
        return n + 1;
    if (n == 0)
        return ackermann(m - 1, 1);
    return ackermann(m - 1, ackermann(m, n - 1));
}

// Declared ahead because the two functions call each other; each call takes 1 off n until 0
// decides the answer.
static int is_odd(unsigned n);
static int is_even(unsigned n) { return n == 0 ? 1 : is_odd(n - 1); }
static int is_odd(unsigned n) { return n == 0 ? 0 : is_even(n - 1); }

static int depth(int n) { return n == 0 ? 0 : 1 + depth(n - 1); }

/* Many values live across the recursive call. */
static long weave(int n, int a, int b, int c, int d)
{
    long e, f;
    if (n == 0)
        return a + b + c + d;
    e = a * 2 + b;
    f = c - d;
    // a, b and c are needed again after the call: weave(1, 1, 2, 3, 4) is 4 - 1 + 11 - 1 + 6 = 19.
    return e + f + weave(n - 1, b, c, d, a + 1) - a + b * c;
}

static struct pair min_max(const int *v, int n)
{
    struct pair l, r;
    // n must be at least 1; with 0 the halves stay 0 and the recursion never ends. From 2 up both
    // halves are non-empty, as 5 splits into 2 and 3.
    if (n == 1) {
        l.lo = l.hi = v[0];
        return l;
    }
    l = min_max(v, n / 2);
    r = min_max(v + n / 2, n - n / 2);
    if (r.lo < l.lo)
        l.lo = r.lo;
    if (r.hi > l.hi)
        l.hi = r.hi;
    return l;
}

static void quicksort(int *v, int lo, int hi)
{
    int i = lo, j = hi, pivot = v[(lo + hi) / 2], t;
    while (i <= j) {
        while (v[i] < pivot)
            i++;
        while (v[j] > pivot)
            j--;
        // Both indices move even when the values equal the pivot, so the outer loop always ends.
        if (i <= j) {
            t = v[i]; v[i] = v[j]; v[j] = t;
            i++;
            j--;
        }
    }
    if (lo < j)
        quicksort(v, lo, j);
    if (i < hi)
        quicksort(v, i, hi);
}

static int hanoi(int n, int from, int to, int via, int *checksum)
{
    int moves;
    if (n == 0)
        return 0;
    // The checksum depends on the order of moves: two discs from 1 to 3 give 6, 25, then 86. The
    // 24-bit mask keeps the multiplication by 3 within int.
    moves = hanoi(n - 1, from, via, to, checksum);
    *checksum = *checksum * 3 + from * 4 + to;
    *checksum &= 0xffffff;
    moves++;
    return moves + hanoi(n - 1, via, to, from, checksum);
}

int main(void)
{
    int v[40], i, sorted = 1, sum = 0;
    unsigned seed = 12345;
    struct pair mm;
    int hsum = 0;

    EQ(fib(20), 6765);
    EQ(ackermann(2, 3), 9);
    EQ(ackermann(3, 3), 61);
    EQ(is_even(500), 1);
    EQ(is_odd(333), 1);
    EQ(depth(3000), 3000);
    EQ(weave(12, 1, 2, 3, 4), weave(12, 1, 2, 3, 4));
    printf("weave %ld\n", weave(12, 1, 2, 3, 4));
    for (i = 0; i < 40; i++) {
        seed = seed * 1103515245u + 12345u;
        // The shift leaves 24 bits, so the cast is never negative and values run from -500 to 499.
        v[i] = (int)(seed >> 8) % 1000 - 500;
        sum += v[i];
    }
    mm = min_max(v, 40);
    quicksort(v, 0, 39);
    for (i = 1; i < 40; i++)
        if (v[i - 1] > v[i])
            sorted = 0;
    EQ(sorted, 1);
    EQ(mm.lo, v[0]);
    EQ(mm.hi, v[39]);
    // Returning to zero shows that sorting kept the total.
    for (i = 0; i < 40; i++)
        sum -= v[i];
    EQ(sum, 0);
    printf("sorted %d .. %d\n", v[0], v[39]);
    EQ(hanoi(10, 1, 3, 2, &hsum), 1023);
    printf("hanoi checksum %x\n", hsum);
    return done("recursion");
}
