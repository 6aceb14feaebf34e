/* switch: dense case ranges (jump tables), sparse values, negative
   cases, unsigned values above 2^31, char and long long controlling
   expressions, fall-through, default first, in the middle or missing,
   nested switches, and break/continue inside loops around a switch. */
#include "check.h"

/* Without a default, a value outside 0..11 leaves the switch and reaches the final return; main
   tries -1 and 12, one step beyond each end. */
static int dense(int x)
{
    switch (x) {
    case 0: return 100;
    case 1: return 101;
    case 2: return 102;
    case 3: return 103;
    case 4: return 104;
    case 5: return 105;
    case 6: return 106;
    case 7: return 107;
    case 8: return 108;
    case 9: return 109;
    case 10: return 110;
    case 11: return 111;
    }
    return -1;
}

static int dense_offset(int x)   /* a dense range that does not start at 0 */
{
    int r = 0;
    switch (x) {
    case 1000: r = 1; break;
    case 1001: r = 2; break;
    case 1002: r = 3; break;
    case 1003: r = 4; break;
    case 1004: r = 5; break;
    case 1005: r = 6; break;
    case 1006: r = 7; break;
    case 1007: r = 8; break;
    default: r = -1; break;
    }
    return r;
}

static int sparse(int x)
{
    switch (x) {
    case 1: return 1;
    case 10: return 2;
    case 100: return 3;
    case 1000: return 4;
    case 10000: return 5;
    case 100000: return 6;
    case 0x7fffffff: return 7;
    default: return 0;
    }
}

static int negative(int x)
{
    switch (x) {
    /* 2147483648 does not fit an int, so the smallest int is written as a difference that stays in
       range. */
    case -2147483647 - 1: return 1;
    case -1000: return 2;
    case -3: return 3;
    case -2: return 4;
    case -1: return 5;
    case 0: return 6;
    case 1: return 7;
    default: return 0;
    }
}

static int negative_dense(int x)
{
    switch (x) {
    case -5: return 5;
    case -4: return 4;
    case -3: return 3;
    case -2: return 2;
    case -1: return 1;
    case 0: return 0;
    case 1: return -1;
    case 2: return -2;
    }
    /* 99 cannot be mistaken for a case result, since those run from -2 to 5. */
    return 99;
}

static int unsigned_cases(unsigned x)
{
    switch (x) {
    case 0u: return 1;
    case 1u: return 2;
    case 0x7fffffffu: return 3;
    /* As a signed number this would be the smallest int and sort below 0u; as unsigned it directly
       follows 0x7fffffff. */
    case 0x80000000u: return 4;
    case 0x80000001u: return 5;
    case 0xfffffffeu: return 6;
    case 0xffffffffu: return 7;
    default: return 0;
    }
}

/* The cases are the top eight unsigned values, equal to -8..-1 converted. Counting from the first
   case, 0 wraps round to offset 8, just past the last offset 7, and must take the default. */
static int unsigned_dense(unsigned x)
{
    switch (x) {
    case 0xfffffff8u: return 8;
    case 0xfffffff9u: return 9;
    case 0xfffffffau: return 10;
    case 0xfffffffbu: return 11;
    case 0xfffffffcu: return 12;
    case 0xfffffffdu: return 13;
    case 0xfffffffeu: return 14;
    case 0xffffffffu: return 15;
    default: return 0;
    }
}

static int on_char(char c)
{
    switch (c) {
    case 'a': return 1;
    case 'z': return 2;
    /* Reachable only where plain char is signed; main passes (char)0x80 for it. */
    case -128: return 3;
    case 127: return 4;
    case '\n': return 5;
    default: return 0;
    }
}

static int on_long_long(long long v)
{
    switch (v) {
    /* The low 32 bits here are zero, and those of -1 and 0xffffffff are equal, so both halves of v
       must be compared. main's 0 and 0x100000001 match a case in the low half alone and must give
       0. */
    case 0x100000000LL: return 1;
    case 1: return 2;
    case -1: return 3;
    case 0xffffffffLL: return 4;
    default: return 0;
    }
}

static int fall_through(int x)
{
    int r = 0;
    switch (x) {
    case 0: r += 1;
    case 1: r += 10;
    case 2: r += 100;
        break;
    case 3: r += 1000;
    /* Reached from case 3 as well as by unlisted values, and it runs on into case 4: 3 gives 1000
       + 10000 + 100000 = 111000, 9 gives 110000. */
    default: r += 10000;
    case 4: r += 100000;
    }
    return r;
}

static int default_first(int x)
{
    switch (x) {
    default: return -1;
    case 5: return 5;
    case 6: return 6;
    }
}

static int no_default(int x)
{
    int r = 7;
    switch (x) {
    case 1: r = 1;
    }
    return r;
}

static int nested(int a, int b)
{
    switch (a) {
    case 0:
        switch (b) {
        case 0: return 0;
        case 1: return 1;
        }
        return 2;
    case 1:
        switch (b) {
        case 0: return 10;
        /* Leaves the inner switch only, so control goes on to return 11. */
        default: break;
        }
        return 11;
    }
    return 99;
}

static int loop_with_switch(void)
{
    int i, n = 0;
    for (i = 0; i < 10; i++) {
        switch (i % 4) {
        case 0: continue;          /* the loop's continue */
        case 1: n += 1; break;     /* the switch's break */
        case 2: n += 10; break;
        /* A break here would leave just the switch, so goto ends the loop; it fires at i = 7,
           while i = 3 adds 100. */
        default: if (i > 6) goto out; n += 100;
        }
        n += 1000;
    }
out:
    return n;
}

static int duff(int count)
{
    /* k counts passes through the do loop, rounded up, with the first pass entered part-way. For
       count 5, k is 2: entry at case 1 adds 1, then a full pass adds 4. The count must be at least
       1, since case 0 adds before k is tested. */
    int n = 0, k = (count + 3) / 4;
    switch (count % 4) {
    case 0: do { n++;
    case 3: n++;
    case 2: n++;
    case 1: n++;
            } while (--k > 0);
    }
    return n;
}

int main(void)
{
    int i;
    for (i = -1; i <= 12; i++)
        EQ(dense(i), i >= 0 && i <= 11 ? 100 + i : -1);
    for (i = 998; i <= 1009; i++)
        EQ(dense_offset(i), i >= 1000 && i <= 1007 ? i - 999 : -1);
    EQ(sparse(1), 1); EQ(sparse(10), 2); EQ(sparse(100), 3); EQ(sparse(1000), 4);
    EQ(sparse(10000), 5); EQ(sparse(100000), 6); EQ(sparse(0x7fffffff), 7);
    /* 11 lies just past a case, and -1 and the smallest int lie below all of them, so any ordered
       comparison with the cases must be signed. */
    EQ(sparse(0), 0); EQ(sparse(11), 0); EQ(sparse(-1), 0); EQ(sparse(-2147483647 - 1), 0);
    EQ(negative(-2147483647 - 1), 1); EQ(negative(-1000), 2); EQ(negative(-3), 3);
    EQ(negative(-2), 4); EQ(negative(-1), 5); EQ(negative(0), 6); EQ(negative(1), 7);
    EQ(negative(2), 0); EQ(negative(-4), 0); EQ(negative(2147483647), 0);
    for (i = -7; i <= 4; i++)
        EQ(negative_dense(i), i >= -5 && i <= 2 ? -i : 99);
    EQ(unsigned_cases(0), 1); EQ(unsigned_cases(1), 2); EQ(unsigned_cases(0x7fffffffu), 3);
    EQ(unsigned_cases(0x80000000u), 4); EQ(unsigned_cases(0x80000001u), 5);
    EQ(unsigned_cases(0xfffffffeu), 6); EQ(unsigned_cases(0xffffffffu), 7);
    EQ(unsigned_cases(2), 0); EQ(unsigned_cases(0x80000002u), 0);
    for (i = -10; i <= 1; i++)
        EQ(unsigned_dense((unsigned)i), i >= -8 && i <= -1 ? 16 + i : 0);
    EQ(on_char('a'), 1); EQ(on_char('z'), 2); EQ(on_char((char)0x80), 3);
    EQ(on_char(127), 4); EQ(on_char('\n'), 5); EQ(on_char('b'), 0);
    EQ(on_long_long(0x100000000LL), 1); EQ(on_long_long(1), 2); EQ(on_long_long(-1), 3);
    EQ(on_long_long(0xffffffffLL), 4); EQ(on_long_long(0), 0); EQ(on_long_long(0x100000001LL), 0);
    EQ(fall_through(0), 111); EQ(fall_through(1), 110); EQ(fall_through(2), 100);
    EQ(fall_through(3), 111000); EQ(fall_through(4), 100000); EQ(fall_through(9), 110000);
    EQ(default_first(5), 5); EQ(default_first(6), 6); EQ(default_first(7), -1);
    EQ(no_default(1), 1); EQ(no_default(2), 7);
    EQ(nested(0, 0), 0); EQ(nested(0, 1), 1); EQ(nested(0, 5), 2);
    EQ(nested(1, 0), 10); EQ(nested(1, 3), 11); EQ(nested(2, 0), 99);
    EQ(loop_with_switch(), 1 + 10 + 100 + 1 + 10 + 5000);
    for (i = 1; i <= 9; i++)
        EQ(duff(i), i);
    return done("switch");
}
