/* Arbitrary-precision unsigned arithmetic on arrays of 16-bit limbs held in
   32-bit words: addition, multiplication by a small number, long
   multiplication, division by a small number with remainder, and decimal
   printing. Computes 30!, 2^200, a Fibonacci number and checks
   (a * b) / b == a. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <string.h>
#include <stdint.h>

// Numbers are arrays of 16-bit limbs kept in 32-bit words, which leaves room for a limb product
// and its carries. Zero has n == 0 and results carry no zero limbs at the top, which equal relies
// on when it compares lengths first. main builds 30! and 2^200 by repeated mul_small, multiplies
// them with mul and halves the product back to 30!. A result must fit in LIMBS limbs.
enum { LIMBS = 40 };              /* 640 bits */
typedef struct { uint32_t d[LIMBS]; int n; } big;   /* little-endian limbs of 16 bits */

static void set_small(big *a, uint32_t v)
{
    memset(a, 0, sizeof *a);
    while (v) {
        a->d[a->n++] = v & 0xffff;
        v >>= 16;
    }
}

static void trim(big *a)
{
    while (a->n > 0 && a->d[a->n - 1] == 0)
        a->n--;
}

// r may be the same object as a or b: each limb is read before it is written, and r->n is set
// after the last use of both lengths.
static void add(big *r, const big *a, const big *b)
{
    uint32_t carry = 0;
    int i, n = a->n > b->n ? a->n : b->n;
    // Going on while carry is set creates the extra top limb: 0xffff + 1 stores 0, then 1.
    for (i = 0; i < n || carry; i++) {
        uint32_t s = carry + (i < a->n ? a->d[i] : 0) + (i < b->n ? b->d[i] : 0);
        r->d[i] = s & 0xffff;
        carry = s >> 16;
    }
    r->n = i;
}

static void mul_small(big *a, uint32_t m)       /* m < 65536 */
{
    uint32_t carry = 0;
    int i;
    for (i = 0; i < a->n; i++) {
        // With m below 65536 the largest value is 0xffff * 0xffff + 0xffff = 0xffff0000, which
        // fits in 32 bits.
        uint32_t p = a->d[i] * m + carry;
        a->d[i] = p & 0xffff;
        carry = p >> 16;
    }
    while (carry) {
        a->d[a->n++] = carry & 0xffff;
        carry >>= 16;
    }
}

static void mul(big *r, const big *a, const big *b)
{
    // Building the product in a local lets r be the same object as a or b.
    big t;
    int i, j;
    memset(&t, 0, sizeof t);
    for (i = 0; i < a->n; i++) {
        uint32_t carry = 0;
        for (j = 0; j < b->n; j++) {
            // The worst case, 0xffff * 0xffff + 0xffff + 0xffff, is exactly 0xffffffff.
            uint32_t p = a->d[i] * b->d[j] + t.d[i + j] + carry;
            t.d[i + j] = p & 0xffff;
            carry = p >> 16;
        }
        // Earlier rows have not reached this limb, so plain assignment is enough.
        t.d[i + b->n] = carry;
    }
    t.n = a->n + b->n;
    trim(&t);
    *r = t;
}

static uint32_t div_small(big *a, uint32_t m)
{
    uint32_t rem = 0;
    int i;
    // The top limb goes first because each remainder becomes the high half of the next dividend.
    // For 65536 divided by 10, limb 1 gives 0 remainder 1, then 65536 gives 6553 remainder 6, and
    // trim drops the empty top limb.
    for (i = a->n - 1; i >= 0; i--) {
        uint32_t cur = rem << 16 | a->d[i];
        a->d[i] = cur / m;
        rem = cur % m;
    }
    trim(a);
    return rem;
}

static void print(const char *what, const big *a)
{
    // A 640-bit value has at most 193 decimal digits.
    char digits[200];
    int n = 0;
    // div_small overwrites its operand, so the digits are taken from a copy.
    big t = *a;
    if (t.n == 0)
        digits[n++] = '0';
    while (t.n) {
        uint32_t r = div_small(&t, 10000);
        int k;
        // Digits come out lowest first. While limbs remain, four are written, zeros included; the
        // last group stops when r runs out. 120005 is stored as 5000, then 21, and printed
        // backwards.
        for (k = 0; k < 4 && (t.n || r); k++) {
            digits[n++] = (char)('0' + r % 10);
            r /= 10;
        }
        if (t.n)
            while (k++ < 4)
                digits[n++] = '0';
    }
    printf("%s = ", what);
    while (n)
        putchar(digits[--n]);
    putchar('\n');
}

static int equal(const big *a, const big *b)
{
    return a->n == b->n && memcmp(a->d, b->d, a->n * sizeof a->d[0]) == 0;
}

int main(void)
{
    big f, p, x, y, z, q;
    uint32_t i, rem;

    set_small(&f, 1);
    for (i = 2; i <= 30; i++)
        mul_small(&f, i);
    print("30!", &f);
    set_small(&p, 1);
    for (i = 0; i < 200; i++)
        mul_small(&p, 2);
    print("2^200", &p);
    set_small(&x, 0);
    set_small(&y, 1);
    // After k rounds x holds fib(k) and y holds fib(k + 1).
    for (i = 0; i < 150; i++) {
        add(&z, &x, &y);
        x = y;
        y = z;
    }
    print("fib(150)", &x);
    mul(&q, &f, &p);
    print("30! * 2^200", &q);
    for (i = 0; i < 200; i++)
        if (div_small(&q, 2) != 0)
            break;
    printf("halvings %u, back to 30!: %d\n", i, equal(&q, &f));
    q = f;
    rem = div_small(&q, 1000003);
    printf("30! mod 1000003 = %u\n", rem);
    mul_small(&q, 1000003);
    set_small(&z, rem);
    add(&q, &q, &z);
    printf("restored: %d\n", equal(&q, &f));
    set_small(&z, 0);
    print("zero", &z);
    return 0;
}
