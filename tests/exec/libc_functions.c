/* Every function the run-time's headers declare, called from C and
   checked against the host's C library: ctype.h over EOF and every
   unsigned char, string.h, stdlib.h (conversions with their overflow and
   bad-base rules, qsort, bsearch, rand, div, atexit, exit), errno.h,
   inttypes.h, stdio.h, setjmp.h, stdarg.h, assert.h, and the limits and
   types of limits.h, stdint.h, stddef.h and sys/types.h. The table in
   runtime/README.md lists the same functions. The program ends through
   exit(3), so the atexit functions print last. */
// status: 3
#include <assert.h>
#include <ctype.h>
#include <errno.h>
#include <inttypes.h>
#include <limits.h>
#include <setjmp.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

/* ---- ctype.h ------------------------------------------------------- */

typedef int (*class_fn)(int);

/* A signature of f over EOF and 0..255: which values are in the class. */
static void class_signature(const char *name, class_fn f)
{
    // The hash is order-sensitive and wraps in unsigned long, so two classes with the same count
    // but different members almost surely print different lines.
    unsigned long h = 0, count = 0;
    int c;
    for (c = -1; c <= 255; c++) {
        // The ctype functions may return any nonzero value for a member, so the result is reduced
        // to 0 or 1 before it enters the hash and the count.
        int in = f(c) != 0;
        // The weight c + 2 runs from 1 for EOF to 257 for 255, so a wrong answer for EOF still
        // changes the hash.
        h = h * 33 + (unsigned long)(in * (c + 2));
        count += in;
    }
    printf("%-8s %3lu %08lx\n", name, count, h);
}

// Hashes the mapped values themselves instead of membership. The three samples show a converted
// letter, or an unchanged one, and that EOF must come back as EOF.
static void case_signature(const char *name, class_fn f)
{
    unsigned long h = 0;
    int c;
    for (c = -1; c <= 255; c++)
        h = h * 33 + (unsigned long)f(c);
    printf("%-8s %08lx %d %d %d\n", name, h, f('a'), f('Z'), f(EOF));
}

/* The function forms (taken by address) and the macros must agree. */
#define MACRO_CHECK(m)                                                  \
    for (c = -1; c <= 255; c++)                                         \
        if ((m(c) != 0) != ((m)(c) != 0)) {                             \
            printf("FAIL: macro " #m " differs at %d\n", c);            \
            break;                                                      \
        }

static void test_ctype(void)
{
    // MACRO_CHECK uses this c as its loop variable, so the name must stay.
    int c;
    class_signature("isalnum", isalnum);
    class_signature("isalpha", isalpha);
    class_signature("isblank", isblank);
    class_signature("iscntrl", iscntrl);
    class_signature("isdigit", isdigit);
    class_signature("isgraph", isgraph);
    class_signature("islower", islower);
    class_signature("isprint", isprint);
    class_signature("ispunct", ispunct);
    class_signature("isspace", isspace);
    class_signature("isupper", isupper);
    class_signature("isxdigit", isxdigit);
    case_signature("tolower", tolower);
    case_signature("toupper", toupper);
    // In (m)(c) the parentheses keep a function-like macro from expanding, so the real function is
    // called. A check prints nothing when both forms agree and stops at the first difference.
    MACRO_CHECK(isalnum)
    MACRO_CHECK(isalpha)
    MACRO_CHECK(isblank)
    MACRO_CHECK(iscntrl)
    MACRO_CHECK(isdigit)
    MACRO_CHECK(isgraph)
    MACRO_CHECK(islower)
    MACRO_CHECK(isprint)
    MACRO_CHECK(ispunct)
    MACRO_CHECK(isspace)
    MACRO_CHECK(isupper)
    MACRO_CHECK(isxdigit)
}

/* ---- string.h ------------------------------------------------------ */

static int sign(int v)
{
    // The standard fixes only the sign of a comparison result, so the size is dropped to let
    // output from different libraries match.
    return v < 0 ? -1 : v > 0;
}

static void test_string(void)
{
    char buf[64], big[300], *p, *tok;
    const char *s = "the quick brown fox";
    int i;

    memset(buf, 'x', sizeof buf);
    // Six bytes include the terminating null; buf[10] lies beyond them and still shows the 'x'
    // from memset.
    memcpy(buf, "hello", 6);
    printf("memcpy/memset: %s %c\n", buf, buf[10]);
    for (i = 0; i < 300; i++)
        big[i] = (char)i;
    // The destination starts inside the source, so a plain upward copy would overwrite bytes
    // before reading them. Afterwards big[3] is 0 and big[100] is 97.
    memmove(big + 3, big, 200);     /* overlapping, upwards */
    // This moves bytes 104 to 253 down by three. big[101] becomes 101, and big[250] takes the old
    // big[253], which is -3 where char is signed.
    memmove(big + 101, big + 104, 150); /* overlapping, downwards, unaligned */
    printf("memmove: %d %d %d %d\n", big[3], big[100], big[101], big[250]);
    // The fill covers indexes 1 to 250; big[0] and big[251] are printed to show that neither
    // neighbour was touched.
    memset(big + 1, 7, 250);
    printf("memset: %d %d %d %d\n", big[0], big[1], big[250], big[251]);
    // memcmp compares bytes as unsigned char, so "\xff" ranks above "\x01" and the last sign is 1
    // even where char is signed.
    printf("memcmp: %d %d %d\n", sign(memcmp("abc", "abd", 3)), sign(memcmp("abc", "abc", 3)),
           sign(memcmp("\xff", "\x01", 1)));
    // s has 19 characters before its null and 'q' is at index 4; the search for 'z' must fail
    // within those 19.
    printf("memchr: %d %d\n", (int)((char *)memchr(s, 'q', 19) - s), memchr(s, 'z', 19) == 0);
    printf("strlen: %u %u\n", (unsigned)strlen(s), (unsigned)strlen(""));
    printf("strnlen: %u %u\n", (unsigned)strnlen(s, 5), (unsigned)strnlen(buf, 60));
    // The last pair needs unsigned comparison as well: 'a' is below 0xe9, which gives -1.
    printf("strcmp: %d %d %d %d\n", sign(strcmp("a", "b")), sign(strcmp("b", "a")),
           sign(strcmp("ab", "ab")), sign(strcmp("a", "\xe9")));
    printf("strncmp: %d %d\n", sign(strncmp("abcx", "abcy", 3)), sign(strncmp("abcx", "abcy", 4)));
    printf("strcoll: %d\n", sign(strcoll("apple", "banana")));
    // This call is a statement of its own because buf must be filled before the next printf reads
    // it.
    printf("strxfrm: %u ", (unsigned)strxfrm(buf, "xfrm", sizeof buf));
    // The result is 8, the length needed, although only 3 bytes are offered. The contents at buf +
    // 10 are then unspecified, so only the length is printed.
    printf("%s %u\n", buf, (unsigned)strxfrm(buf + 10, "too long", 3));
    strcpy(buf, "one");
    strcat(buf, "two");
    // strncat takes the five characters "quick" and adds a null itself, giving "onetwoquick".
    strncat(buf, s + 4, 5);
    printf("strcpy/strcat/strncat: %s\n", buf);
    memset(buf, 'z', 10);
    // strncpy pads with nulls up to its count, so buf[2] and buf[4] are 0 while buf[5] keeps its
    // 'z'.
    strncpy(buf, "ab", 5);
    printf("strncpy: %d %d %d %c\n", buf[0], buf[2], buf[4], buf[5]);
    // Searching for 0 finds the terminator, at s + 19.
    printf("strchr: %s %d %d\n", strchr(s, 'b'), strchr(s, 'z') == 0, strchr(s, 0) == s + 19);
    printf("strrchr: %s %d\n", strrchr(s, 'o'), strrchr(s, 'z') == 0);
    // An empty needle matches at the start. Finding "aab" in "aaab" requires going back after a
    // partial match at index 0.
    printf("strstr: %s|%s|%d|%d\n", strstr(s, "brown"), strstr(s, ""), strstr(s, "fox!") == 0,
           strstr("aaab", "aab") != 0);
    printf("strspn: %u %u\n", (unsigned)strspn("aabbcd", "ab"), (unsigned)strspn("x", ""));
    printf("strcspn: %u %u\n", (unsigned)strcspn("hello, world", ", "), (unsigned)strcspn("abc", "xyz"));
    // The set is unordered: the result is the first character of s found in it, so this prints
    // from "quick" on.
    printf("strpbrk: %s %d\n", strpbrk(s, "xyzq"), strpbrk(s, "!?") == 0);
    // strtok writes nulls into its input, so it works on the copy in buf. Leading separators are
    // skipped and runs of them count as one, which gives [a][b][c].
    strcpy(buf, "  a,b;;c , ");
    for (tok = strtok(buf, " ,;"); tok; tok = strtok(0, " ,;"))
        printf("[%s]", tok);
    printf(" then %d\n", strtok(0, " ") == 0);
    printf("strerror: %s / %s / %s / %s\n", strerror(0), strerror(ERANGE), strerror(EDOM),
           strerror(EINVAL));
    printf("strerror: %s / %s / %s\n", strerror(ENOMEM), strerror(EILSEQ), strerror(9999));
    p = strdup(s);
    printf("strdup: %s %d\n", p, p != s);
    free(p);
}

/* ---- stdlib.h, errno.h, inttypes.h --------------------------------- */
/* After a bad base the end pointer is not shown: C leaves it open. */

static void show_strtol(const char *text, int base)
{
    char *end;
    long v;
    // A successful conversion does not clear errno, so without this reset an earlier ERANGE would
    // show up in this line.
    errno = 0;
    v = strtol(text, &end, base);
    // The offset end - text is 0 when nothing was converted, as for "-" or blanks alone. The
    // EINVAL test keeps end from being read after a bad base.
    printf("strtol(\"%s\", %d) = %ld, +%d, errno %d\n", text, base, v, errno == EINVAL ? -1 : (int)(end - text), errno);
}

static void show_strtoul(const char *text, int base)
{
    char *end;
    unsigned long v;
    errno = 0;
    // A minus sign is accepted here: the value is negated in the unsigned type, so "-1" gives
    // ULONG_MAX without ERANGE.
    v = strtoul(text, &end, base);
    printf("strtoul(\"%s\", %d) = %lu, +%d, errno %d\n", text, base, v, errno == EINVAL ? -1 : (int)(end - text), errno);
}

static void show_strtoll(const char *text, int base)
{
    char *end;
    long long v;
    errno = 0;
    v = strtoll(text, &end, base);
    printf("strtoll(\"%s\", %d) = %lld, +%d, errno %d\n", text, base, v, errno == EINVAL ? -1 : (int)(end - text), errno);
}

static void show_strtoull(const char *text, int base)
{
    char *end;
    unsigned long long v;
    errno = 0;
    v = strtoull(text, &end, base);
    printf("strtoull(\"%s\", %d) = %llu, +%d, errno %d\n", text, base, v, errno == EINVAL ? -1 : (int)(end - text), errno);
}

static int compare_int(const void *a, const void *b)
{
    int x = *(const int *)a, y = *(const int *)b;
    // Comparing instead of subtracting avoids overflow for operands that are far apart.
    return x < y ? -1 : x > y;
}

struct odd {
    // The three-letter keys fill this array completely and leave no null, so it must be compared
    // and printed with an explicit length of 3. The struct holds only char arrays, which makes its
    // size 6 and tests qsort on elements that are not a single machine type.
    char key[3];
    char tag[3];
};

static int compare_odd(const void *a, const void *b)
{
    return memcmp(((const struct odd *)a)->key, ((const struct odd *)b)->key, 3);
}

/* qsort on the inputs that break naive quicksorts: sorted, reversed, all
   equal, a saw-tooth; the result must be sorted with the same elements. */
static void qsort_shapes(void)
{
    static int v[300];
    int shape, i, ok;
    long sum, after;
    for (shape = 0; shape < 4; shape++) {
        sum = after = 0;
        for (i = 0; i < 300; i++) {
            // Shape 0 ascends from 0 to 299, shape 1 descends from 300 to 1, shape 2 is all 5, and
            // shape 3 repeats 0 to 16.
            v[i] = shape == 0 ? i : shape == 1 ? 300 - i : shape == 2 ? 5 : i % 17;
            sum += v[i];
        }
        qsort(v, 300, sizeof v[0], compare_int);
        ok = 1;
        for (i = 0; i < 300; i++) {
            after += v[i];
            // The test of i keeps the first pass from reading v[-1].
            if (i && v[i - 1] > v[i])
                ok = 0;
        }
        printf("qsort shape %d: %d\n", shape, ok && sum == after);
    }
}

static void bye_first(void)
{
    printf("atexit: registered first, runs last\n");
}

static void bye_second(void)
{
    printf("atexit: registered second, runs first\n");
}

static void test_stdlib(void)
{
    // This table is run in base 10 and again in base 0, where the prefix picks the base. "0x1F"
    // gives 0 and stops at the x in base 10 but gives 31 in base 0; "017" gives 17 and then 15;
    // "089" in base 0 is octal and stops at the 8.
    static const char *const longs[] = {"0", "  +42xyz", "-17", "2147483647", "2147483648",
                                        "-2147483648", "-2147483649", "99999999999999999999",
                                        "", "   ", "-", "+x", "0x", "0x1F", "0X7fffffff", "017",
                                        "089", "\t\n 12 34"};
    // Digits go up to z in base 36, so "zz" and "ZZ" are both 35 * 36 + 35 = 1295. Bases 1, 37 and
    // -1 are invalid, and "g" is no digit in base 16.
    static const struct {
        const char *text;
        int base;
    } based[] = {{"zz", 36}, {"ZZ", 36}, {"101", 2}, {"777", 8}, {"0x10", 16}, {"0x10", 10},
                 {"0x10", 0}, {"010", 0}, {"10", 1}, {"10", 37}, {"10", -1}, {"g", 16}};
    // With a 32-bit unsigned long these lie on both sides of the limit: "-4294967295" wraps to 1,
    // while "-4294967296" is out of range and gives ULONG_MAX.
    static const char *const ulongs[] = {"4294967295", "4294967296", "-1", "-4294967295",
                                         "-4294967296", "0xffffffff", " +7"};
    static const char *const llongs[] = {"9223372036854775807", "9223372036854775808",
                                         "-9223372036854775808", "-9223372036854775809",
                                         "0x7fffffffffffffff", "-0x10", "123456789012"};
    static const char *const ullongs[] = {"18446744073709551615", "18446744073709551616", "-1",
                                          "0xFFFFFFFFFFFFFFFF", "01777777777777777777777"};
    int values[500], i, sorted = 1, found = 0, missing = 0;
    long sum_before = 0, sum_after = 0;
    struct odd odds[7] = {{"mmm", "a"}, {"bbb", "b"}, {"zzz", "c"}, {"aaa", "d"},
                          {"kkk", "e"}, {"bba", "f"}, {"yyy", "g"}};
    int first[5], again[5], distinct = 0, in_range = 1;
    div_t d;
    ldiv_t ld;
    lldiv_t lld;
    imaxdiv_t md;
    char *end;

    for (i = 0; i < (int)(sizeof longs / sizeof longs[0]); i++)
        show_strtol(longs[i], 10);
    for (i = 0; i < (int)(sizeof longs / sizeof longs[0]); i++)
        show_strtol(longs[i], 0);
    for (i = 0; i < (int)(sizeof based / sizeof based[0]); i++)
        show_strtol(based[i].text, based[i].base);
    for (i = 0; i < (int)(sizeof ulongs / sizeof ulongs[0]); i++)
        show_strtoul(ulongs[i], 0);
    show_strtoul("12", 37);
    for (i = 0; i < (int)(sizeof llongs / sizeof llongs[0]); i++)
        show_strtoll(llongs[i], 0);
    show_strtoll("1", 1);
    for (i = 0; i < (int)(sizeof ullongs / sizeof ullongs[0]); i++)
        show_strtoull(ullongs[i], 0);
    // The conversions above may have left errno set.
    errno = 0;
    printf("strtoimax: %" PRIdMAX, strtoimax("-9223372036854775809", &end, 10));
    // errno is printed by a separate call because the order in which one call's arguments are
    // evaluated is unspecified.
    printf(" %d ", errno);
    printf("strtoumax: %" PRIuMAX "\n", strtoumax("0x123456789abcdef0", &end, 16));
    printf("atoi %d %d atol %ld atoll %lld\n", atoi(" -123abc"), atoi("x"), atol("2000000000"),
           atoll("-5000000000"));
    printf("abs %d %d labs %ld llabs %lld imaxabs %" PRIdMAX "\n", abs(-5), abs(INT_MAX), labs(-70000L),
           llabs(-5000000000LL), imaxabs(-((intmax_t)1 << 40)));
    // Division truncates toward zero and the remainder takes the sign of the dividend: -7 / 2
    // gives -3 and -1, and 100000 / -7 gives -14285 and 5.
    d = div(-7, 2);
    ld = ldiv(100000L, -7L);
    lld = lldiv(-5000000001LL, 1000LL);
    md = imaxdiv(INTMAX_MAX, 1000000007);
    printf("div %d %d ldiv %ld %ld lldiv %lld %lld imaxdiv %" PRIdMAX " %" PRIdMAX "\n", d.quot,
           d.rem, ld.quot, ld.rem, lld.quot, lld.rem, md.quot, md.rem);

    srand(7);
    for (i = 0; i < 5; i++)
        first[i] = rand();
    // The same seed must repeat the same five numbers. The numbers themselves are not printed,
    // since C leaves the sequence to each library.
    srand(7);
    for (i = 0; i < 5; i++) {
        again[i] = rand();
        if (again[i] < 0 || again[i] > RAND_MAX)
            in_range = 0;
        if (i && again[i] != again[i - 1])
            distinct = 1;
    }
    for (i = 0; i < 1000; i++) {
        int r = rand();
        if (r < 0 || r > RAND_MAX)
            in_range = 0;
    }
    printf("rand: repeats after srand %d, in range %d, varies %d, RAND_MAX >= 32767 %d\n",
           memcmp(first, again, sizeof first) == 0, in_range, distinct, RAND_MAX >= 32767);

    srand(1);
    for (i = 0; i < 500; i++) {
        values[i] = (rand() % 2000) - 1000;
        // This guarantees at least ten zeros in the array, which the later search for 0 relies on.
        if (i % 50 == 0)
            values[i] = 0; /* duplicates */
        sum_before += values[i];
    }
    qsort(values, 500, sizeof values[0], compare_int);
    for (i = 0; i < 500; i++) {
        sum_after += values[i];
        if (i && values[i - 1] > values[i])
            sorted = 0;
    }
    printf("qsort: sorted %d, same elements %d\n", sorted, sum_before == sum_after);
    for (i = -1000; i < 1000; i += 7) {
        // bsearch needs the array sorted by the same comparison function, so this has to follow
        // the qsort above.
        int *hit = bsearch(&i, values, 500, sizeof values[0], compare_int);
        if (hit && *hit == i)
            found++;
        else if (!hit)
            missing++;
    }
    // The loop tries 286 keys, from -1000 to 995 in steps of 7. A hit on an element with a
    // different value adds to neither counter, so the sum would fall short.
    printf("bsearch: consistent %d\n", found + missing == 286);
    i = 0;
    printf("bsearch of 0 is there %d, ", bsearch(&i, values, 500, sizeof values[0], compare_int) != 0);
    // The values lie between -1000 and 999, so 5000 cannot be present.
    i = 5000;
    printf("of 5000 not %d\n", bsearch(&i, values, 500, sizeof values[0], compare_int) == 0);
    qsort_shapes();
    qsort(odds, 7, sizeof odds[0], compare_odd);
    // The precision stops printf at the end of the unterminated key. Each tag must still follow
    // its own key, as in "aaad bbaf bbbb", which shows that whole elements were moved.
    for (i = 0; i < 7; i++)
        printf("%.3s%s ", odds[i].key, odds[i].tag);
    printf("\n");
    // 9 before 8 is out of order on purpose: neither call below covers both elements, so they must
    // stay as they are.
    values[0] = 9;
    values[1] = 8;
    qsort(values, 0, sizeof values[0], compare_int);
    qsort(values, 1, sizeof values[0], compare_int);
    printf("qsort of 0 and 1 elements: %d %d\n", values[0], values[1]);
    printf("getenv: %d\n", getenv("TARN_SURELY_UNSET_VARIABLE") == 0);
    printf("atexit: %d %d\n", atexit(bye_first), atexit(bye_second));
}

/* ---- stdio.h, stdarg.h, setjmp.h, assert.h ------------------------- */

static int sum_ints(int count, ...)
{
    va_list ap, copy;
    int total = 0, i;
    va_start(ap, count);
    // The copy is taken before anything is read, so it still points at the first argument after
    // the loop has used up ap.
    va_copy(copy, ap);
    for (i = 0; i < count; i++)
        total += va_arg(ap, int);
    // For 1, 2, 3, 4 the loop gives 10 and the copy adds 1 * 1000, so the result is 1010. At least
    // one int must be passed.
    total += va_arg(copy, int) * 1000;
    va_end(copy);
    va_end(ap);
    return total;
}

static int via_vsnprintf(char *buf, size_t n, const char *fmt, ...)
{
    va_list ap;
    int r;
    va_start(ap, fmt);
    r = vsnprintf(buf, n, fmt, ap);
    va_end(ap);
    return r;
}

static int via_vsprintf(char *buf, const char *fmt, ...)
{
    va_list ap;
    int r;
    va_start(ap, fmt);
    r = vsprintf(buf, fmt, ap);
    va_end(ap);
    return r;
}

static int via_vprintf(const char *fmt, ...)
{
    va_list ap;
    int r;
    va_start(ap, fmt);
    r = vprintf(fmt, ap);
    va_end(ap);
    return r;
}

// Filled by setjmp in test_stdio_and_rest and used by jump_now, which must run while that function
// is still active.
static jmp_buf jump_back;

static void jump_now(void)
{
    // setjmp never returns 0 from a jump; the 0 passed here arrives as 1, so the else branch runs.
    longjmp(jump_back, 0);
}

static void test_stdio_and_rest(void)
{
    char buf[40];
    // Changed between setjmp and longjmp; without volatile its value after the jump would be
    // indeterminate.
    volatile int through = 0;
    int n;
    int8_t i8 = -5;
    int16_t i16 = -300;
    int32_t i32 = -70000;
    int64_t i64 = -5000000000LL;
    uint64_t u64 = 0xFEDCBA9876543210ULL;
    intptr_t ip = -1;
    uintmax_t um = UINTMAX_MAX;

    putchar('p');
    putchar('\n');
    puts("puts");
    n = printf("printf %d %s|%5x|%-4c|\n", 42, "str", 255, 'c');
    printf("printf gave %d\n", n);
    n = sprintf(buf, "%05d-%s", 42, "x");
    printf("sprintf %s %d\n", buf, n);
    // Only "trunc" and the null fit in 6 bytes, yet the result is 9, the length of the whole text.
    n = snprintf(buf, 6, "%s", "truncated");
    printf("snprintf %s %d\n", buf, n);
    n = via_vsnprintf(buf, sizeof buf, "%lld", -1234567890123LL);
    printf("vsnprintf %s %d\n", buf, n);
    n = via_vsprintf(buf, "%u", 4000000000U);
    printf("vsprintf %s %d\n", buf, n);
    n = via_vprintf("vprintf %hd %hhd\n", (short)-2, (signed char)-3);
    printf("vprintf gave %d\n", n);
    printf("PRI: %" PRId8 " %" PRId16 " %" PRId32 " %" PRId64 " %" PRIx64 " %" PRIdPTR " %" PRIuMAX
           " %" PRIX32 " %" PRIo16 "\n",
           i8, i16, i32, i64, u64, ip, um, (uint32_t)0xABCDEF, (uint16_t)8);
    printf("stdarg: %d\n", sum_ints(4, 1, 2, 3, 4));

    if (setjmp(jump_back) == 0) {
        through = 1;
        jump_now();
    } else {
        printf("setjmp/longjmp: back with %d\n", through);
    }
    assert(through == 1);
    printf("assert passed\n");
    errno = ERANGE;
    printf("errno: %d\n", errno);
}

/* ---- limits and types ---------------------------------------------- */

struct layout {
    // The single char in front makes the offset of i show the padding that the alignment of int
    // requires.
    char c;
    int i;
    short s;
};

static void test_types(void)
{
    printf("limits: %d %d %d %d %d %u\n", CHAR_BIT, SCHAR_MIN, SCHAR_MAX, UCHAR_MAX, SHRT_MIN,
           USHRT_MAX);
    printf("limits: %d %d %u %ld %lu\n", INT_MIN, INT_MAX, UINT_MAX, LONG_MIN, ULONG_MAX);
    printf("limits: %lld %lld %llu\n", LLONG_MIN, LLONG_MAX, ULLONG_MAX);
    printf("stdint: %d %d %d %lld %u %u %llu\n", INT8_MIN, INT16_MAX, INT32_MIN, INT64_MIN,
           UINT16_MAX, UINT32_MAX, UINT64_MAX);
    // Printing the pointer-sized limits with %d and %u assumes types as wide as int.
    printf("stdint: %d %u %lld %u %d\n", INTPTR_MIN, UINTPTR_MAX, INTMAX_MIN, (unsigned)SIZE_MAX,
           PTRDIFF_MAX);
    printf("sizes: %u %u %u %u %u %u %u\n", (unsigned)sizeof(int8_t), (unsigned)sizeof(int16_t),
           (unsigned)sizeof(int32_t), (unsigned)sizeof(int64_t), (unsigned)sizeof(intptr_t),
           (unsigned)sizeof(intmax_t), (unsigned)sizeof(size_t));
    // Each -1 is converted first and then tested for its sign, so all four results must be 1.
    printf("signed: %d %d %d %d\n", (int8_t)-1 < 0, (uint8_t)-1 > 0, (ptrdiff_t)-1 < 0,
           (size_t)-1 > 0);
    printf("sys/types: %u %u %d %d\n", (unsigned)sizeof(ssize_t), (unsigned)sizeof(off_t),
           (ssize_t)-1 < 0, (off_t)-1 < 0);
    printf("offsetof: %u %u %u\n", (unsigned)offsetof(struct layout, c),
           (unsigned)offsetof(struct layout, i), (unsigned)offsetof(struct layout, s));
    printf("NULL: %d\n", (void *)NULL == 0);
}

int main(void)
{
    test_ctype();
    test_string();
    test_stdlib();
    test_stdio_and_rest();
    test_types();
    exit(3);
}
