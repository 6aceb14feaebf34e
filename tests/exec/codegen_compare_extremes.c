/* Signed and unsigned relational operators at the extremes of every
   integer type: one line per pair, one digit per operator. */
int printf(const char *format, ...);
int putchar(int c);

/* The digits stand for <, <=, >, >=, == and != in that order, so only three patterns are
   consistent: 110001 when a is below b, 010110 when they are equal and 001101 when a is above b. */
static void rel_int(int a, int b)
{
    putchar('0' + (a < b)); putchar('0' + (a <= b)); putchar('0' + (a > b));
    putchar('0' + (a >= b)); putchar('0' + (a == b)); putchar('0' + (a != b));
}

/* Values with the top bit set rank highest here: 0x7fffffff against 0x80000000 gives 110001, while
   the same bits compared as int would give 001101. */
static void rel_unsigned(unsigned a, unsigned b)
{
    putchar('0' + (a < b)); putchar('0' + (a <= b)); putchar('0' + (a > b));
    putchar('0' + (a >= b)); putchar('0' + (a == b)); putchar('0' + (a != b));
}

/* -4294967296 and -1 agree in their upper 32 bits, so the lower halves, 0 and 0xffffffff, decide
   the order and count as unsigned. */
static void rel_llong(long long a, long long b)
{
    putchar('0' + (a < b)); putchar('0' + (a <= b)); putchar('0' + (a > b));
    putchar('0' + (a >= b)); putchar('0' + (a == b)); putchar('0' + (a != b));
}

static void rel_ullong(unsigned long long a, unsigned long long b)
{
    putchar('0' + (a < b)); putchar('0' + (a <= b)); putchar('0' + (a > b));
    putchar('0' + (a >= b)); putchar('0' + (a == b)); putchar('0' + (a != b));
}

static void rel_char(signed char a, signed char b)
{
    putchar('0' + (a < b)); putchar('0' + (a > b)); putchar('0' + (a < 0));
}

static void rel_short(short a, short b)
{
    putchar('0' + (a < b)); putchar('0' + (a > b)); putchar('0' + (b <= 0));
}

/* The smallest int is a subtraction because 2147483648 does not fit in int. It must stay first and
   the largest last, since the final printf uses ints[0] and ints[6]. */
int ints[] = {-2147483647 - 1, -2147483647, -1, 0, 1, 2147483646, 2147483647};
unsigned uints[] = {0u, 1u, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu};
long long llongs[] = {-9223372036854775807LL - 1, -4294967296LL, -1LL, 0LL, 1LL,
                      4294967295LL, 9223372036854775807LL};
unsigned long long ullongs[] = {0ULL, 1ULL, 0xffffffffULL, 0x100000000ULL,
                                0x8000000000000000ULL, 0xffffffffffffffffULL};
signed char chars[] = {-128, -1, 0, 1, 127};
short shorts[] = {-32768, -1, 0, 1, 32767};
unsigned char uchars[] = {0, 1, 127, 128, 255};

int main(void)
{
    int i, j;
    for (i = 0; i < 7; i++) {
        for (j = 0; j < 7; j++) { rel_int(ints[i], ints[j]); putchar(' '); }
        putchar('\n');
    }
    for (i = 0; i < 6; i++) {
        for (j = 0; j < 6; j++) { rel_unsigned(uints[i], uints[j]); putchar(' '); }
        putchar('\n');
    }
    for (i = 0; i < 7; i++) {
        for (j = 0; j < 7; j++) { rel_llong(llongs[i], llongs[j]); putchar(' '); }
        putchar('\n');
    }
    for (i = 0; i < 6; i++) {
        for (j = 0; j < 6; j++) { rel_ullong(ullongs[i], ullongs[j]); putchar(' '); }
        putchar('\n');
    }
    for (i = 0; i < 5; i++) {
        for (j = 0; j < 5; j++) {
            /* One index pair serves chars, shorts and uchars, so all three need five elements.
               Each cell has seven digits, the last for unsigned char, where 128 ranks above 127. */
            rel_char(chars[i], chars[j]);
            rel_short(shorts[i], shorts[j]);
            putchar('0' + (uchars[i] < uchars[j]));
            putchar(' ');
        }
        putchar('\n');
    }
    /* constants on the right, where the short forms would overflow */
    printf("%d%d%d%d\n", ints[0] < 1, ints[6] > -1, ints[0] <= 5, ints[6] >= -16);
    return 0;
}
