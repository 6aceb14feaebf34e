/* Sample statistics the C99 way: samples kept in a struct with a flexible
   array member on malloc, grown with realloc; a median through a VLA
   scratch copy; a histogram as a VLA of counters sized at run time; a
   2-D VLA parameter for a co-occurrence table; 64-bit sums and integer
   square roots for the mean and deviation (in thousandths). */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Builds a growing array of generated samples and prints summary figures, a histogram and a table
// of neighbouring pairs. add may move the block, so its result has to replace the caller's
// pointer. The other functions only read the samples, and median sorts a copy because cooccur
// depends on the original order. Mean and deviation are kept as integers in thousandths, with
// isqrt64 taking the root.
typedef struct {
    size_t count, capacity;
    int32_t v[];
} samples;

static samples *add(samples *s, int32_t x)
{
    // Capacity runs 4, 8, 16, 32, 64, so the 57 samples in main end with room for 64.
    if (!s || s->count == s->capacity) {
        size_t cap = s ? s->capacity * 2 : 4;
        samples *t = realloc(s, sizeof *t + cap * sizeof t->v[0]);
        // When realloc fails the old block is still valid, so it is returned unchanged and x is
        // not stored.
        if (!t)
            return s;
        // A new block comes back uninitialised, while a grown one keeps its count.
        if (!s)
            t->count = 0;
        t->capacity = cap;
        s = t;
    }
    s->v[s->count++] = x;
    return s;
}

// Finds the root rounded down, one binary digit per step, with bit running through powers of four.
// For 10, bit 4 leaves v 6 and r 4, then bit 1 leaves v 1 and r 3.
static uint32_t isqrt64(uint64_t v)
{
    uint64_t r = 0, bit = (uint64_t)1 << 62;
    while (bit > v)
        bit >>= 2;
    while (bit) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return (uint32_t)r;
}

// Needs at least one sample. An even count gives the mean of the two middle values, truncated
// toward zero.
static int32_t median(const samples *s)
{
    size_t n = s->count, i, j;
    int32_t tmp[n];
    memcpy(tmp, s->v, n * sizeof tmp[0]);
    for (i = 1; i < n; i++) {
        int32_t x = tmp[i];
        for (j = i; j > 0 && tmp[j - 1] > x; j--)
            tmp[j] = tmp[j - 1];
        tmp[j] = x;
    }
    return n % 2 ? tmp[n / 2] : (tmp[n / 2 - 1] + tmp[n / 2]) / 2;
}

static void histogram(const samples *s, int32_t lo, int32_t width, int buckets)
{
    unsigned count[buckets];
    size_t i;
    int b;
    memset(count, 0, sizeof count);
    for (i = 0; i < s->count; i++) {
        b = (int)((s->v[i] - lo) / width);
        // Values outside the range are counted in the nearest end bucket: with lo -300 and width
        // 100, 963 gives 12 and lands in bucket 9.
        count[b < 0 ? 0 : b >= buckets ? buckets - 1 : b]++;
    }
    for (b = 0; b < buckets; b++) {
        printf("%5ld..%-5ld %3u ", (long)(lo + b * width), (long)(lo + (b + 1) * width - 1), count[b]);
        for (unsigned k = 0; k < count[b]; k += 2)
            putchar('#');
        putchar('\n');
    }
}

// The row is the bucket of the earlier sample and the column that of the next one. The caller must
// clear the table first, since this only increments.
static void cooccur(int n, unsigned table[n][n], const samples *s, int32_t lo, int32_t width)
{
    size_t i;
    for (i = 1; i < s->count; i++) {
        int a = (int)((s->v[i - 1] - lo) / width), b = (int)((s->v[i] - lo) / width);
        if (a >= 0 && a < n && b >= 0 && b < n)
            table[a][b]++;
    }
}

int main(void)
{
    samples *s = NULL;
    uint32_t seed = 2024;
    int64_t sum = 0;
    uint64_t sq = 0;
    int32_t mean1000, minv = INT32_MAX, maxv = INT32_MIN;
    size_t i;
    int a, b;

    for (i = 0; i < 57; i++) {
        seed = seed * 1664525u + 1013904223u;
        s = add(s, (int32_t)(seed >> 22) - 300 + (int32_t)(i % 7) * 40);
    }
    for (i = 0; i < s->count; i++) {
        sum += s->v[i];
        if (s->v[i] < minv) minv = s->v[i];
        if (s->v[i] > maxv) maxv = s->v[i];
    }
    mean1000 = (int32_t)(sum * 1000 / (int64_t)s->count);
    for (i = 0; i < s->count; i++) {
        // d is in thousandths, so its square is in millionths and the root of their average is in
        // thousandths again.
        int64_t d = (int64_t)s->v[i] * 1000 - mean1000;
        sq += (uint64_t)(d * d);
    }
    printf("n %u capacity %u min %ld max %ld sum %lld\n", (unsigned)s->count, (unsigned)s->capacity,
           (long)minv, (long)maxv, (long long)sum);
    printf("mean %ld.%03ld median %ld stddev %lu.%03lu\n", (long)(mean1000 / 1000),
           (long)(mean1000 < 0 ? -mean1000 : mean1000) % 1000, (long)median(s),
           (unsigned long)(isqrt64(sq / s->count) / 1000), (unsigned long)(isqrt64(sq / s->count) % 1000));
    histogram(s, -300, 100, 10);
    {
        int n = 4;
        unsigned table[n][n];
        memset(table, 0, sizeof table);
        cooccur(n, table, s, -300, 250);
        for (a = 0; a < n; a++)
            for (b = 0; b < n; b++)
                printf("%3u%s", table[a][b], b == n - 1 ? "\n" : "");
        printf("sizeof table %u\n", (unsigned)sizeof table);
    }
    free(s);
    return 0;
}
