/* Calls with more than eight arguments, so that some travel on the stack:
   char, short, int, unsigned narrow types and pointers mixed, through
   prototypes (arguments converted to the parameter types), through
   old-style definitions called without a prototype (arguments promoted,
   the callee converting back), through function pointers of both kinds,
   and with calls nested inside the argument lists. */
// variant dsplocal: -dsplocal | -dsp
// variant short-push: -short-push
// variant short-push-dsplocal: -short-push -dsplocal | -dsp
#include "check.h"

// The callees store the parameters they received here and the caller checks them afterwards. A
// call replaces only the slots its callee writes, so each check has to follow its own call
// directly.
static long seen[16];

static long proto12(char a, short b, int c, char *d, unsigned char e, unsigned short f,
                    int g, short *h, signed char i, short j, unsigned k, const char *l)
{
    // The pointers are checked by reading through them: *d, *h and l[1] give the right values only
    // if the addresses arrived intact.
    seen[0] = a; seen[1] = b; seen[2] = c; seen[3] = *d; seen[4] = e; seen[5] = f;
    seen[6] = g; seen[7] = *h; seen[8] = i; seen[9] = j; seen[10] = (long)k; seen[11] = l[1];
    return a + b + c + e + f + g + i + j + (long)k;
}

static short proto16(short a, char b, short c, char d, short e, char f, short g, char h,
                     short i, char j, short k, char l, short m, char n, short o, char p)
{
    // Apart from the first, only parameters nine to sixteen are recorded; the alternating sum
    // below covers all sixteen.
    seen[0] = a; seen[8] = i; seen[9] = j; seen[10] = k; seen[11] = l; seen[12] = m;
    seen[13] = n; seen[14] = o; seen[15] = p;
    return (short)(a - b + c - d + e - f + g - h + i - j + k - l + m - n + o - p);
}

/* Old-style definitions: no prototype is in scope at the calls below. */
long kr12();
// The empty parentheses give no parameter types, so callers promote char and short arguments to
// int.
char kr_char();

long kr12(a, b, c, d, e, f, g, h, i, j, k, l)
    char a;
    short b;
    int c;
    char *d;
    unsigned char e;
    unsigned short f;
    int g;
    short *h;
    signed char i;
    short j;
    unsigned k;
    const char *l;
{
    seen[0] = a; seen[1] = b; seen[2] = c; seen[3] = *d; seen[4] = e; seen[5] = f;
    seen[6] = g; seen[7] = *h; seen[8] = i; seen[9] = j; seen[10] = (long)k; seen[11] = l[1];
    return a + b + c + e + f + g + i + j + (long)k;
}

char kr_char(a, b, c, d, e, f, g, h, i, j)
    char a, b, c, d, e, f, g, h, i, j;
{
    // The sum is formed in int and only then narrowed to char, for the caller to widen again.
    return (char)(a + b + c + d + e + f + g + h + i + j);
}

static int sum10(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j)
{
    // Each position has its own weight, so two different arguments that change places alter the
    // result.
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * i + 10 * j;
}

static int chain(int depth, char a, short b, int c, char d, short e, int f, char g, short h,
                 int i, char j)
{
    if (depth == 0)
        return a + b + c + d + e + f + g + h + i + j;
    // Every level moves j to the front and shifts the others by one, so values pass through
    // parameters of different widths. Small values survive this and their sum stays the same,
    // while the depths add up on the way back.
    return chain(depth - 1, j, a, b, c, d, e, f, g, h, (char)i) + depth;
}

static void expect12(int line, long ret, long want_ret)
{
    // Must match the arguments that main passes in each twelve-argument call. The unsigned value
    // goes through the same cast to long as in the callees, so both sides agree whatever the width
    // of long.
    static const long want[12] = {-5, -1234, 100000, 'D', 250, 65000, -7, -300, -128, 32767,
                                  (long)0xfffffff0u, 'y'};
    int n;
    check_count++;
    if (ret != want_ret) {
        check_failures++;
        printf("FAIL line %d: returned %ld, want %ld\n", line, ret, want_ret);
    }
    for (n = 0; n < 12; n++) {
        check_count++;
        if (seen[n] != want[n]) {
            check_failures++;
            printf("FAIL line %d: parameter %d is %ld, want %ld\n", line, n + 1, seen[n], want[n]);
        }
    }
}

int main(void)
{
    char d = 'D';
    short h = -300;
    const char *l = "xyz";
    // The nine integer arguments added up; the three pointers are left out, as in the callees'
    // return values.
    long want = -5 - 1234 + 100000 + 250 + 65000 - 7 - 128 + 32767 + (long)0xfffffff0u;
    long (*kp)() = kr12;
    long (*pp)(char, short, int, char *, unsigned char, unsigned short, int, short *,
               signed char, short, unsigned, const char *) = proto12;
    // The low 8 bits are 0xfb and the low 16 bits 0xfffb, so a signed char and a short both become
    // -5. A conversion that was left out would show as 131067.
    volatile int big = 0x1fffb;   /* converted to char and short by the prototype */
    short r;

    expect12(__LINE__, proto12(-5, -1234, 100000, &d, 250, 65000, -7, &h, -128, 32767,
                               0xfffffff0u, l), want);
    expect12(__LINE__, pp(-5, -1234, 100000, &d, 250, 65000, -7, &h, -128, 32767,
                          0xfffffff0u, l), want);
    expect12(__LINE__, kr12(-5, -1234, 100000, &d, 250, 65000, -7, &h, -128, 32767,
                            0xfffffff0u, l), want);
    expect12(__LINE__, kp(-5, -1234, 100000, &d, 250, 65000, -7, &h, -128, 32767,
                          0xfffffff0u, l), want);
    {
        char c = -5;
        short s = -1234;
        unsigned char uc = 250;
        unsigned short us = 65000;
        signed char sc = -128;
        short s2 = 32767;
        /* narrow variables as arguments: promoted for the old-style callee */
        expect12(__LINE__, kr12(c, s, 100000, &d, uc, us, -7, &h, sc, s2, 0xfffffff0u, l), want);
        expect12(__LINE__, proto12(c, s, 100000, &d, uc, us, -7, &h, sc, s2, 0xfffffff0u, l),
                 want);
    }
    r = proto16(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // Eight pairs, each contributing -1.
    EQ(r, -8);
    EQ(seen[14], 15); EQ(seen[15], 16); EQ(seen[9], 10);
    r = proto16(big, big, -1, -1, 0, 0, 0, 0, big, big, 0, 0, -32768, -128, big, big);
    EQ(seen[0], -5); EQ(seen[8], -5); EQ(seen[9], -5); EQ(seen[12], -32768); EQ(seen[13], -128);
    EQ(seen[14], -5); EQ(seen[15], -5);
    EQ(r, (short)(-5 + 5 - 1 + 1 - 5 + 5 - 32768 + 128 - 5 + 5));
    EQ(kr_char(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 55);
    // 200 does not fit in a signed 8-bit char and comes back as 200 - 256 = -56.
    EQ(kr_char(100, 100, 0, 0, 0, 0, 0, 0, 0, 0), -56);
    EQ(kr_char(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1), -10);
    EQ(sum10(1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 55);
    // The inner calls return 1, 10 and 2, which the outer weights turn into 1, 40 and 20. Their
    // own stack arguments must not disturb those of the outer call.
    EQ(sum10(sum10(1, 0, 0, 0, 0, 0, 0, 0, 0, 0), 2, 3, sum10(0, 0, 0, 0, 0, 0, 0, 0, 0, 1),
             5, 6, 7, 8, 9, sum10(0, 1, 0, 0, 0, 0, 0, 0, 0, 0)),
       1 + 4 + 9 + 40 + 25 + 36 + 49 + 64 + 81 + 20);
    // The values 1 to 10 add up to 55 and the depths 5 to 1 to 15.
    EQ(chain(5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 55 + 15);
    // Twelve levels rotate past a full cycle of ten, with negative values that need sign extension
    // at each width; the depths add 78.
    EQ(chain(12, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10), -55 + 78);
    return done("manyargs");
}
