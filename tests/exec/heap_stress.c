/* The heap under load: thousands of allocations of mixed sizes, frees in
   random order, realloc growth and shrink (contents kept), calloc, and the
   edge cases malloc(0), free(NULL), overflowing and impossible requests.
   Every block is filled with a pattern of its own and checked before it
   is resized or freed. On the target the program also runs the heap dry,
   and checks that the largest block malloc can give is the same before
   and after: all memory has come back as one block. The dsplocal variant
   runs it from DSP local RAM on the DSP. */
// variant dsplocal: -dsplocal | -dsp
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define SLOTS 200
#define ROUNDS 6000

static unsigned long seed = 12345;

static unsigned next_random(void)
{
    seed = seed * 1103515245UL + 12345UL;
    return (unsigned)(seed >> 16) & 0x7FFF;
}

static unsigned char *ptr[SLOTS];
static size_t len[SLOTS];
static unsigned char tag[SLOTS];
static int failures;

/* The bytes a block's pattern covers: both ends and every 64th byte in
   between (enough to see blocks overlap, quick on the simulator). */
static size_t next_byte(size_t k, size_t n)
{
    if (k < 8 || k + 9 >= n)
        return k + 1;
    if (k + 64 < n - 8)
        return (k + 64) & ~(size_t)63;
    return n - 8;
}

static void fill(int i)
{
    size_t k;
    for (k = 0; k < len[i]; k = next_byte(k, len[i]))
        ptr[i][k] = (unsigned char)(tag[i] + (k << 3) - k);
}

/* The pattern bytes below n of slot i are unchanged. */
static void check(int i, size_t n, const char *when)
{
    size_t k;
    for (k = 0; k < n; k = next_byte(k, len[i]))
        if (ptr[i][k] != (unsigned char)(tag[i] + (k << 3) - k)) {
            printf("FAIL: slot %d byte %u changed (%s)\n", i, (unsigned)k, when);
            failures++;
            return;
        }
}

static void aligned(const void *p)
{
    if ((unsigned long)p & 7) {
        printf("FAIL: %p is not 8-aligned\n", p);
        failures++;
    }
}

static size_t mixed_size(void)
{
    unsigned r = next_random();
    switch (r & 7) {
    case 0: return 0;
    case 1: case 2: case 3: return r % 24;
    case 4: case 5: return r % 200;
    case 6: return r % 1500;
    default: return (r & 0x100) ? 4000 + r % 3000 : 8;
    }
}

#ifdef __JRISC__
/* The largest request malloc grants (it is freed again). */
static size_t largest_block(void)
{
    size_t lo = 0, hi = 0x7FFFFFF0;
    while (lo < hi) {
        size_t mid = lo + (hi - lo + 1) / 2;
        void *p = malloc(mid);
        if (p) {
            free(p);
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

static void *all[4000];

/* Runs the heap dry with 1000-byte blocks, then frees them in random order. */
static int exhaust(void)
{
    int n = 0, i;
    while (n < 4000 && (all[n] = malloc(1000)) != 0)
        n++;
    if (n == 0 || n == 4000 || malloc(1000) != 0)
        return 0;
    for (i = n - 1; i > 0; i--) {
        int j = (int)(next_random() % (unsigned)(i + 1));
        void *t = all[i];
        all[i] = all[j];
        all[j] = t;
    }
    for (i = 0; i < n; i++)
        free(all[i]);
    return 1;
}
#endif

int main(void)
{
    int round, i, allocs = 0, frees = 0, grows = 0, shrinks = 0, moved = 0;
    int full = 1, dry = 1;
    unsigned char *z, *q;
    /* Sizes the host compiler must not see as constants. */
    static volatile size_t huge[5] = {0x10000, 0x10001, (size_t)-1, (size_t)-16, (size_t)-8};
#ifdef __JRISC__
    size_t whole = largest_block();
    if (whole < 100000)
        printf("FAIL: heap of only %u bytes\n", (unsigned)whole);
#endif

    for (round = 0; round < ROUNDS; round++) {
        unsigned r = next_random();
        i = (int)(next_random() % SLOTS);
        if (!ptr[i]) {
            len[i] = mixed_size();
            tag[i] = (unsigned char)r;
            if (r & 1) {
                ptr[i] = calloc(len[i], 1);
                if (ptr[i]) {
                    size_t k;
                    for (k = 0; k < len[i]; k = next_byte(k, len[i]))
                        if (ptr[i][k]) {
                            printf("FAIL: calloc memory not zero\n");
                            failures++;
                            break;
                        }
                }
            } else {
                ptr[i] = malloc(len[i]);
            }
            if (!ptr[i]) {
                printf("FAIL: allocation of %u bytes failed\n", (unsigned)len[i]);
                return 1;
            }
            aligned(ptr[i]);
            fill(i);
            allocs++;
        } else if (r % 3 == 0) {
            size_t n = (r & 8) ? len[i] + 1 + next_random() % 600 : len[i] / 2 + 1;
            unsigned char *q;
            check(i, len[i], "before realloc");
            q = realloc(ptr[i], n);
            if (!q) {
                printf("FAIL: realloc to %u bytes failed\n", (unsigned)n);
                return 1;
            }
            aligned(q);
            if (q != ptr[i])
                moved++;
            ptr[i] = q;
            check(i, n < len[i] ? n : len[i], "after realloc");
            if (n > len[i])
                grows++;
            else
                shrinks++;
            len[i] = n;
            fill(i);
        } else {
            check(i, len[i], "before free");
            free(ptr[i]);
            ptr[i] = 0;
            frees++;
        }
    }
    for (i = 0; i < SLOTS; i++)
        if (ptr[i]) {
            check(i, len[i], "at the end");
            free(ptr[i]);
            ptr[i] = 0;
            frees++;
        }

    /* Growing one block step by step keeps its contents. */
    z = 0;
    for (i = 1; i <= 64; i++) {
        q = realloc(z, (size_t)i * 37);
        if (!q) {
            printf("FAIL: realloc chain\n");
            return 1;
        }
        z = q;
        z[(size_t)i * 37 - 1] = (unsigned char)i;
    }
    for (i = 1; i <= 64; i++)
        if (z[(size_t)i * 37 - 1] != (unsigned char)i) {
            printf("FAIL: realloc chain lost byte %d\n", i);
            failures++;
        }
    free(z);

    /* Edge cases. */
    z = malloc(0);
    printf("malloc(0) gives a pointer: %d\n", z != 0);
    free(z);
    free(0);
    printf("calloc overflow gives NULL: %d\n", calloc(huge[0], huge[1]) == 0);
    printf("calloc of (size_t)-1 gives NULL: %d\n", calloc(huge[2], 1) == 0);
    printf("malloc((size_t)-1) gives NULL: %d\n", malloc(huge[2]) == 0);
    printf("malloc of a negative size gives NULL: %d\n", malloc(huge[3]) == 0);
    z = malloc(16);
    z[15] = 42;
    q = realloc(z, huge[4]);
    printf("failed realloc keeps the block: %d\n", q == 0 && z[15] == 42);
    free(q ? q : z);

#ifdef __JRISC__
    dry = exhaust();
    full = largest_block() == whole;
#endif
    printf("heap could be run dry: %d\n", dry);
    printf("all memory is one block again: %d\n", full);
    printf("allocations %d, frees %d, grows %d, shrinks %d\n", allocs, frees, grows, shrinks);
    printf("realloc moved some blocks: %d\n", moved > 0);
    printf("failures: %d\n", failures);
    return failures != 0;
}
