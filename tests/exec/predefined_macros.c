/* The predefined macros portable code tests describe the types they name:
   sizes, signedness, maxima, byte order and the largest alignment, the
   same relations on the target as on the host. */
#include <stdio.h>

/* Prints one line per predefined macro, with 1 when the type it describes has the expected size
   and signedness, then maxima, byte order and alignment. The # operator takes the argument
   unexpanded, so each line is labelled with the macro's name, not its value. */
#define SAME(t, n) printf("%-22s %d\n", #n, sizeof(t) == n)
/* Casting -1 to an unsigned type gives its maximum, so the comparison with 0 tells signed from
   unsigned. */
#define TYPE(t, bytes, is_signed) \
    printf("%-22s %d\n", #t, sizeof(t) == bytes && (((t)-1 < 0) == is_signed))

/* The leading char pushes d to its first aligned offset, which therefore equals the alignment
   double has inside a struct. */
struct probe {
    char c;
    double d;
    long long ll;
};

int main(void)
{
    union {
        unsigned int word;
        unsigned char bytes[4];
    } order;
    int big;
    SAME(char, __CHAR_BIT__ / 8);
    SAME(short, __SIZEOF_SHORT__);
    SAME(int, __SIZEOF_INT__);
    SAME(long, __SIZEOF_LONG__);
    SAME(long long, __SIZEOF_LONG_LONG__);
    SAME(void *, __SIZEOF_POINTER__);
    SAME(__WCHAR_TYPE__, __SIZEOF_WCHAR_T__);
    SAME(long, sizeof(void *)); /* __ILP32__ below */
    TYPE(__SIZE_TYPE__, sizeof(sizeof 0), 0);
    TYPE(__PTRDIFF_TYPE__, sizeof((char *)0 - (char *)0), 1);
    TYPE(__INTMAX_TYPE__, 8, 1);
    TYPE(__UINTMAX_TYPE__, 8, 0);
    TYPE(__INT8_TYPE__, 1, 1);
    TYPE(__INT16_TYPE__, 2, 1);
    TYPE(__INT32_TYPE__, 4, 1);
    TYPE(__INT64_TYPE__, 8, 1);
    TYPE(__UINT8_TYPE__, 1, 0);
    TYPE(__UINT16_TYPE__, 2, 0);
    TYPE(__UINT32_TYPE__, 4, 0);
    TYPE(__UINT64_TYPE__, 8, 0);
    TYPE(__INTPTR_TYPE__, sizeof(void *), 1);
    TYPE(__UINTPTR_TYPE__, sizeof(void *), 0);
    printf("maxima %d %d %d %ld %lld\n", __SCHAR_MAX__, __SHRT_MAX__, __INT_MAX__, __LONG_MAX__,
           __LONG_LONG_MAX__);
    /* The sums are computed as int, 128 and 32768, and turn negative only in the narrowing casts. */
    printf("maxima wrap %d %d\n", (signed char)(__SCHAR_MAX__ + 1) < 0, (short)(__SHRT_MAX__ + 1) < 0);
#if defined(__ILP32__) && __ILP32__
    printf("ILP32\n");
#endif
    order.word = 0x01020304;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    big = 1;
#elif __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    big = 0;
#else
    big = -1;
#endif
    /* The byte at the lowest address is 1 in big-endian order and 4 in little-endian order. */
    printf("byte order macro matches memory: %d\n", order.bytes[0] == (big ? 1 : 4));
    printf("biggest alignment covers double and long long: %d\n",
           (unsigned)((char *)&((struct probe *)0)->d - (char *)0) <= __BIGGEST_ALIGNMENT__ &&
               __BIGGEST_ALIGNMENT__ >= 8);
    return 0;
}
