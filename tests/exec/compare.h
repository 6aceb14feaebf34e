/* Comparisons against the order of a sorted table: each table starts with
   its type's MIN and ends with its MAX, so a relation between two entries
   must agree with the relation between their indices. ORDER_TEST checks all
   six relations, as a value and as a branch, against a variable and
   against the constants 0, MIN and MAX. */
#include <limits.h>
#include "check.h"

static void order_fail(const char *type, const char *what, int i, int j,
                       unsigned long a_hi, unsigned long a, unsigned long b_hi, unsigned long b)
{
    check_failures++;
    printf("FAIL %s: %s wrong for v[%d] = 0x%lx%08lx, v[%d] = 0x%lx%08lx\n", type, what, i,
           a_hi, a, j, b_hi, b);
}

/* One bit per relation that disagrees with the order of the indices. */
#define RELATIONS(a, b, i, j)                                                  \
    ((((a) < (b)) != ((i) < (j))) | ((((a) <= (b)) != ((i) <= (j))) << 1) |    \
     ((((a) > (b)) != ((i) > (j))) << 2) | ((((a) >= (b)) != ((i) >= (j))) << 3) | \
     ((((a) == (b)) != ((i) == (j))) << 4) | ((((a) != (b)) != ((i) != (j))) << 5))

#define BRANCHES(a, b, i, j, bad)                     \
    do {                                              \
        if ((a) < (b)) { if ((i) >= (j)) bad |= 64; } \
        else if ((i) < (j)) bad |= 64;                \
        if ((a) <= (b)) { if ((i) > (j)) bad |= 128; } \
        else if ((i) <= (j)) bad |= 128;              \
        if ((a) > (b)) { if ((i) <= (j)) bad |= 256; } \
        else if ((i) > (j)) bad |= 256;               \
        if ((a) >= (b)) { if ((i) < (j)) bad |= 512; } \
        else if ((i) >= (j)) bad |= 512;              \
        if ((a) == (b)) { if ((i) != (j)) bad |= 1024; } \
        else if ((i) == (j)) bad |= 1024;             \
    } while (0)

#define HI(x) (sizeof(x) > 4 ? (unsigned long)((unsigned long long)(x) >> 16 >> 16) : 0UL)

/* ZERO is the index of 0 in the table; the first entry is MIN, the last MAX. */
#define ORDER_TEST(T, NAME, MIN, MAX, ZERO, ...)                                  \
    static void order_##NAME(void)                                                \
    {                                                                             \
        static const T v[] = {__VA_ARGS__};                                       \
        int n = (int)(sizeof v / sizeof v[0]), i, j, bad;                         \
        for (i = 0; i < n; i++) {                                                 \
            T a = v[i];                                                           \
            for (j = 0; j < n; j++) {                                             \
                T b = v[j];                                                       \
                bad = RELATIONS(a, b, i, j);                                      \
                BRANCHES(a, b, i, j, bad);                                        \
                check_count++;                                                    \
                if (bad)                                                          \
                    order_fail(#T, "relation", i, j, HI(a), (unsigned long)a,     \
                               HI(b), (unsigned long)b);                          \
            }                                                                     \
            bad = RELATIONS(a, (T)0, i, ZERO) | RELATIONS(a, MIN, i, 0) << 11 |   \
                  RELATIONS(a, MAX, i, n - 1) << 17 | RELATIONS((T)0, a, ZERO, i) << 23; \
            BRANCHES(a, (T)0, i, ZERO, bad);                                      \
            BRANCHES(a, MAX, i, n - 1, bad);                                      \
            check_count++;                                                        \
            if (bad)                                                              \
                order_fail(#T, "constant", i, 0, HI(a), (unsigned long)a, 0, bad); \
        }                                                                         \
    }

