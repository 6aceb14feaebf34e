/* Self-checks for the execution programs. A failed check prints its line,
   the text of the expression and the values; done() prints the number of
   checks and failures, and main returns it, so both the output and the
   exit status show a failure. EQ compares in 32 bits (every type up to
   long); programs that test long long define CHECK_64 first and use EQ64. */
#ifndef CHECK_H
#define CHECK_H

#include <stdio.h>

static int check_count;
static int check_failures;

static void check_fail(int line, const char *text)
{
    check_failures++;
    printf("FAIL line %d: %s\n", line, text);
}

static void check_fail_eq(int line, const char *got_text, const char *want_text,
                          unsigned long got, unsigned long want)
{
    check_failures++;
    printf("FAIL line %d: %s == %s: got %ld (0x%lx), want %ld (0x%lx)\n", line, got_text,
           want_text, (long)got, got, (long)want, want);
}

#define CHECK(e) (check_count++, (e) ? (void)0 : check_fail(__LINE__, #e))

#define EQ(a, b)                                                       \
    do {                                                               \
        unsigned long check_got_ = (unsigned long)(a);                 \
        unsigned long check_want_ = (unsigned long)(b);                \
        check_count++;                                                 \
        if (check_got_ != check_want_)                                 \
            check_fail_eq(__LINE__, #a, #b, check_got_, check_want_);  \
    } while (0)

#ifdef CHECK_64
static void check_fail_eq64(int line, const char *got_text, const char *want_text,
                            unsigned long long got, unsigned long long want)
{
    check_failures++;
    printf("FAIL line %d: %s == %s: got %lld (0x%llx), want %lld (0x%llx)\n", line, got_text,
           want_text, (long long)got, got, (long long)want, want);
}

#define EQ64(a, b)                                                        \
    do {                                                                  \
        unsigned long long check_got_ = (unsigned long long)(a);          \
        unsigned long long check_want_ = (unsigned long long)(b);         \
        check_count++;                                                    \
        if (check_got_ != check_want_)                                    \
            check_fail_eq64(__LINE__, #a, #b, check_got_, check_want_);   \
    } while (0)
#endif

/* Prints the summary line; its result is main's exit status. */
static int done(const char *name)
{
    printf("%s: %d checks, %d failed\n", name, check_count, check_failures);
    return check_failures > 100 ? 100 : check_failures;
}

#endif
