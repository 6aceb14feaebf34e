/* Statements and the lowering around them: switch dispatch (sparse,
   negative, unsigned, char, fall-through, nested, continue inside),
   goto, do/while, for with declarations, break from nested loops, values
   of && || ! ?:, comma, compound assignments through pointers and on
   narrow types, increments of pointers and bit-fields, struct values,
   recursion and nested calls in argument lists. */
// variant dsplocal: -dsplocal | -dsp
#include <stdio.h>

// Runs control flow and operators whose results are folded into single numbers, so that one wrong
// branch or value changes the output. main feeds each function chosen inputs and prints what comes
// back, while compound prints its own state after a chain of updates that build on each other.
// main returns 0 in any case, so only the printed text shows a difference.
struct pair { int a; char b; };
struct bits { unsigned lo : 4; int mid : 7; unsigned hi : 21; };

static int classify(int v)
{
    switch (v) {
    case -1000: return 1;
    case -1: return 2;
    case 0: return 3;
    case 7: case 8: return 4;
    case 100000: return 5;
    default: return 6;
    }
}

// The missing breaks are intended: 255 gives 1 + 10 = 11, 'a' gives 10, 'b' gives 100 + 1000 =
// 1100, and other values give 1000.
static int fallthrough(unsigned char c)
{
    int r = 0;
    switch (c) {
    case 255: r += 1;
    case 'a': r += 10;
        break;
    case 'b': r += 100;
    default: r += 1000;
    }
    return r;
}

static int loops(int n)
{
    int i, j, total = 0;
    for (i = 0; i < n; i++) {
        switch (i % 4) {
        // Goes on with the for loop, so the 1000 added after the switch is skipped for multiples
        // of 4.
        case 0: continue;
        case 1: total += 1; break;
        case 2:
            for (j = 0; ; j++) {
                // Leaves only the inner for, after three additions of 10; the break below it
                // leaves the switch.
                if (j == 3) break;
                total += 10;
            }
            break;
        default:
            total += 100;
        }
        total += 1000;
    }
    i = 0;
    do {
        total += 2;
        // Taken on the fifth pass, so this loop adds 10 and leaves i at 5 for the loop at out.
        if (++i == 5) goto out;
    } while (1);
out:
    // The body sees i as 4 down to 0 and adds 3 for the even values, 9 in all.
    while (i-- > 0)
        if (i & 1) continue; else total += 3;
    // Adds 0 * 10 + 3 * 9 + 6 * 8 = 75 and stops at k = 9, m = 7. loops(0) is thus 10 + 9 + 75 =
    // 94.
    for (int k = 0, m = 10; k < m; k += 3, m--) total += k * m;
    return total;
}

static int logic(int a, int b)
{
    int x = a && b, y = a || b, z = !a, w = a ? b : -b;
    int c = (a > b) + (a >= b) * 2 + (a < b) * 4 + (a <= b) * 8 + (a == b) * 16 + (a != b) * 32;
    // Must come after the lines above, which need the old a and b. For (3, 0) it is 4 + 1 = 5.
    int comma = (a++, b++, a + b);
    return x + y * 2 + z * 4 + w * 8 + c * 100 + comma * 10000;
}

static unsigned ucmp(unsigned a, unsigned b)
{
    // Less gives 3, equal 10 and greater 12. 0x80000000 against 0x7fffffff must give 12; a signed
    // comparison would give 3.
    return (a < b) | (a <= b) << 1 | (a > b) << 2 | (a >= b) << 3;
}

static void compound(void)
{
    int v[4] = {10, 20, 30, 40}, *p = v;
    char c = 100;
    unsigned short us = 65530;
    struct bits bf = {15, -64, 0x1fffff};
    long long ll = 5;
    *p++ += 5;
    *++p *= 3;
    p[1] -= 1;
    p--;
    *p <<= 2;
    *p |= 1;
    c += 100;
    // Wraps modulo 65536: 65540 becomes 4.
    us += 10;
    // The four bits are full at 15, so this wraps to 0.
    bf.lo++;
    bf.mid -= 1;
    bf.hi >>= 3;
    bf.lo += bf.mid;
    // Exceeds 32 bits: 5 * 2^28, then doubled and shifted right by 3, gives 335544320.
    ll *= 0x10000000LL;
    ll += ll;
    ll >>= 3;
    printf("%d %d %d %d %d %d %u %d %u %lld\n", v[0], v[1], v[2], v[3], (int)(p - v), c, us,
           bf.mid, bf.hi, ll);
    printf("%u\n", bf.lo);
}

static struct pair make(int a, char b)
{
    struct pair p;
    p.a = a;
    p.b = b;
    return p;
}

static int use_pair(struct pair p, struct pair q) { return p.a * 1000 + q.a * 10 + p.b - q.b; }

static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

static int add3(int a, int b, int c) { return a * 100 + b * 10 + c; }

int main(void)
{
    static const int probes[] = {-1000, -1, 0, 7, 8, 100000, 5, -5};
    int i;
    struct pair p = make(3, 'x'), q;
    for (i = 0; i < 8; i++) printf("%d", classify(probes[i]));
    printf(" %d %d %d %d\n", fallthrough(255), fallthrough('a'), fallthrough('b'), fallthrough(0));
    printf("%d %d\n", loops(10), loops(0));
    printf("%d %d %d %d\n", logic(0, 0), logic(3, 0), logic(2, 5), logic(-4, -4));
    printf("%u %u %u\n", ucmp(1, 0xffffffffu), ucmp(0x80000000u, 0x7fffffffu), ucmp(9, 9));
    compound();
    q = p;
    // q is a copy, so p.a stays 3 and use_pair(p, q) gives 3000 + 70 = 3070.
    q.a += 4;
    printf("%d %d %d\n", use_pair(p, q), use_pair(make(1, 'a'), make(2, 'b')), make(9, 'z').b);
    printf("%d %d\n", fib(15), add3(add3(1, 2, 3), fib(5), add3(0, 0, 7)));
    return 0;
}
