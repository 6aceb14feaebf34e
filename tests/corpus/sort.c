/* Sorting by hand, as programs without a library do it: quicksort with
   median-of-three and insertion sort for short runs, a stable merge sort
   on records through a scratch array, heapsort, and counting sort, each
   checked for order and stability on the same pseudo-random data. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <string.h>

// Sorts fixed pseudo-random data in four ways and prints checks on the results. main fills the
// ints, records and bytes from one generator, so the order of the next_rand calls decides the
// data. a and b start equal, which lets memcmp compare quick with heap_sort; the records carry
// their starting index in seq, so ties show whether merge_sort kept them in order. quick then runs
// again on descending and on equal input.
enum { N = 300 };

typedef struct { int key; int seq; } record;

static unsigned long seed = 12345;
// Returns bits 16 to 30 of seed, a value from 0 to 32767. They depend only on its low 31 bits, so
// a 32-bit and a 64-bit unsigned long give the same sequence.
static int next_rand(void)
{
    seed = seed * 1103515245ul + 12345ul;
    return (int)(seed >> 16 & 0x7fff);
}

static void swap(int *a, int *b) { int t = *a; *a = *b; *b = t; }

static void insertion(int *a, int lo, int hi)
{
    int i, j;
    for (i = lo + 1; i <= hi; i++) {
        int v = a[i];
        for (j = i; j > lo && a[j - 1] > v; j--)
            a[j] = a[j - 1];
        a[j] = v;
    }
}

static void quick(int *a, int lo, int hi)
{
    while (hi - lo > 8) {
        int mid = lo + (hi - lo) / 2, i = lo, j = hi, pivot;
        // The three swaps leave a[lo] <= a[mid] <= a[hi], so the scans below meet a stopper at
        // both ends and need no bounds test.
        if (a[mid] < a[lo]) swap(&a[mid], &a[lo]);
        if (a[hi] < a[lo]) swap(&a[hi], &a[lo]);
        if (a[hi] < a[mid]) swap(&a[hi], &a[mid]);
        pivot = a[mid];
        // The scans stop on values equal to the pivot, so equal input still splits in half: 300
        // sevens end with j = 149 and i = 150.
        while (i <= j) {
            while (a[i] < pivot) i++;
            while (a[j] > pivot) j--;
            if (i <= j) swap(&a[i++], &a[j--]);
        }
        /* Recurse into the smaller side, loop on the larger. */
        if (j - lo < hi - i) { quick(a, lo, j); lo = i; }
        else { quick(a, i, hi); hi = j; }
    }
    insertion(a, lo, hi);
}

static void merge_sort(record *a, record *tmp, int n)
{
    int width, i;
    for (width = 1; width < n; width *= 2) {
        for (i = 0; i < n; i += 2 * width) {
            // Clamping to n handles a short last run: with width 128 and i = 256, m and r are both
            // 300, so that run is copied through unmerged.
            int l = i, m = i + width < n ? i + width : n, r = i + 2 * width < n ? i + 2 * width : n;
            int p = l, q = m, k = l;
            // On equal keys the left run wins, which keeps the sort stable.
            while (p < m && q < r)
                tmp[k++] = a[q].key < a[p].key ? a[q++] : a[p++];
            while (p < m) tmp[k++] = a[p++];
            while (q < r) tmp[k++] = a[q++];
        }
        memcpy(a, tmp, n * sizeof *a);
    }
}

static void sift(int *a, int i, int n)
{
    for (;;) {
        int c = 2 * i + 1;
        if (c >= n) return;
        if (c + 1 < n && a[c + 1] > a[c]) c++;
        if (a[i] >= a[c]) return;
        swap(&a[i], &a[c]);
        i = c;
    }
}

static void heap_sort(int *a, int n)
{
    int i;
    for (i = n / 2 - 1; i >= 0; i--) sift(a, i, n);
    // The largest value goes to the end, and passing i as the size keeps it out of the next sift.
    for (i = n - 1; i > 0; i--) { swap(&a[0], &a[i]); sift(a, 0, i); }
}

static void counting_sort(unsigned char *a, int n)
{
    int count[256] = {0}, i, k = 0, v;
    for (i = 0; i < n; i++) count[a[i]]++;
    for (v = 0; v < 256; v++)
        while (count[v]--) a[k++] = (unsigned char)v;
}

static int sorted(const int *a, int n)
{
    int i;
    for (i = 1; i < n; i++)
        if (a[i - 1] > a[i]) return 0;
    return 1;
}

static unsigned long checksum(const int *a, int n)
{
    unsigned long s = 0;
    int i;
    for (i = 0; i < n; i++) s = s * 31 + (unsigned long)a[i];
    return s;
}

int main(void)
{
    static int a[N], b[N];
    static record r[N], tmp[N];
    static unsigned char bytes[N];
    int i, stable = 1;

    for (i = 0; i < N; i++) {
        a[i] = b[i] = next_rand() % 1000 - 500;
        // Only 20 keys for 300 records make ties certain, which the stability check needs.
        r[i].key = next_rand() % 20;
        r[i].seq = i;
        bytes[i] = (unsigned char)next_rand();
    }
    quick(a, 0, N - 1);
    heap_sort(b, N);
    printf("quick: sorted %d first %d last %d sum %lu\n", sorted(a, N), a[0], a[N - 1], checksum(a, N));
    printf("heap:  sorted %d same %d\n", sorted(b, N), memcmp(a, b, sizeof a) == 0);
    merge_sort(r, tmp, N);
    for (i = 1; i < N; i++)
        if (r[i - 1].key > r[i].key || (r[i - 1].key == r[i].key && r[i - 1].seq > r[i].seq))
            stable = 0;
    printf("merge: stable %d first %d/%d last %d/%d\n", stable, r[0].key, r[0].seq, r[N - 1].key, r[N - 1].seq);
    counting_sort(bytes, N);
    printf("counting: %u %u %u %u\n", bytes[0], bytes[1], bytes[N / 2], bytes[N - 1]);
    for (i = 0; i < N; i++) a[i] = N - i;
    quick(a, 0, N - 1);
    printf("descending input: sorted %d\n", sorted(a, N));
    for (i = 0; i < N; i++) a[i] = 7;
    quick(a, 0, N - 1);
    printf("equal input: sorted %d\n", sorted(a, N));
    return 0;
}
