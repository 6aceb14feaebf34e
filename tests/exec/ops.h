/* Every operator on one integer type over every pair of a table of values.
   The including program defines
     T, TNAME     the type and its name
     VALUES       the table's initializer (values of T)
     SMALL(x)     1 when +, -, * of two such values cannot overflow
                  (always 1 for the wrapping unsigned types)
     EDGE(x)      1 when -x, ++x or --x could overflow
     DIV_OK(a,b)  1 when a / b and a % b are defined
     WIDE         1 for 64-bit types (their high halves are folded too)
   Each operator's results over all pairs are folded into a checksum that is
   printed on its own line, so the expected output names the operator that
   goes wrong; the same skip tests run on every compiler. */

enum {
    OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_AND, OP_OR, OP_XOR,
    OP_EQ, OP_NE, OP_LT, OP_LE, OP_GT, OP_GE, OP_ANDAND, OP_OROR, OP_COND,
    OP_ADDA, OP_SUBA, OP_MULA, OP_DIVA, OP_MODA, OP_ANDA, OP_ORA, OP_XORA,
    OP_NEG, OP_PLUS, OP_NOT, OP_LNOT, OP_PREINC, OP_POSTINC, OP_PREDEC, OP_POSTDEC,
    OP_COUNT
};

static const char *const op_names[OP_COUNT] = {
    "a + b", "a - b", "a * b", "a / b", "a % b", "a & b", "a | b", "a ^ b",
    "a == b", "a != b", "a < b", "a <= b", "a > b", "a >= b", "a && b", "a || b", "a ? a : b",
    "x += b", "x -= b", "x *= b", "x /= b", "x %= b", "x &= b", "x |= b", "x ^= b",
    "-a", "+a", "~a", "!a", "++x", "x++", "--x", "x--"
};

static const T values[] = VALUES;
#define NVALUES ((int)(sizeof values / sizeof values[0]))

static unsigned long sums[OP_COUNT];
static int counts[OP_COUNT];

static void fold32(int op, unsigned long r)
{
    sums[op] = ((sums[op] << 7) | (sums[op] >> 25)) + (r ^ 0x9e3779b9UL);
}

/* Results are folded at full width: the value of the expression as C gives
   it (an int after the promotions, T after an assignment). */
#if WIDE
#define FOLD(op, r)                                                         \
    (fold32(op, (unsigned long)(r)),                                        \
     fold32(op, (unsigned long)((unsigned long long)(r) >> 32)), counts[op]++)
#else
#define FOLD(op, r) (fold32(op, (unsigned long)(r)), counts[op]++)
#endif

static void binary(T a, T b)
{
    if (SMALL(a) && SMALL(b)) {
        FOLD(OP_ADD, a + b);
        FOLD(OP_SUB, a - b);
        FOLD(OP_MUL, a * b);
    }
    if (DIV_OK(a, b)) {
        FOLD(OP_DIV, a / b);
        FOLD(OP_MOD, a % b);
    }
    FOLD(OP_AND, a & b);
    FOLD(OP_OR, a | b);
    FOLD(OP_XOR, a ^ b);
    FOLD(OP_EQ, a == b);
    FOLD(OP_NE, a != b);
    FOLD(OP_LT, a < b);
    FOLD(OP_LE, a <= b);
    FOLD(OP_GT, a > b);
    FOLD(OP_GE, a >= b);
    FOLD(OP_ANDAND, a && b);
    FOLD(OP_OROR, a || b);
    FOLD(OP_COND, a ? a : b);
}

static void assigning(T a, T b)
{
    T x;
    if (SMALL(a) && SMALL(b)) {
        x = a; x += b; FOLD(OP_ADDA, x);
        x = a; x -= b; FOLD(OP_SUBA, x);
        x = a; x *= b; FOLD(OP_MULA, x);
    }
    if (DIV_OK(a, b)) {
        x = a; x /= b; FOLD(OP_DIVA, x);
        x = a; x %= b; FOLD(OP_MODA, x);
    }
    x = a; x &= b; FOLD(OP_ANDA, x);
    x = a; x |= b; FOLD(OP_ORA, x);
    x = a; x ^= b; FOLD(OP_XORA, x);
}

static void unary(T a)
{
    T x;
    if (!EDGE(a)) {
        FOLD(OP_NEG, -a);
        x = a; FOLD(OP_PREINC, ++x); FOLD(OP_PREINC, x);
        x = a; FOLD(OP_POSTINC, x++); FOLD(OP_POSTINC, x);
        x = a; FOLD(OP_PREDEC, --x); FOLD(OP_PREDEC, x);
        x = a; FOLD(OP_POSTDEC, x--); FOLD(OP_POSTDEC, x);
    }
    FOLD(OP_PLUS, +a);
    FOLD(OP_NOT, ~a);
    FOLD(OP_LNOT, !a);
}

static void run_ops(void)
{
    int i, j, op;
    for (i = 0; i < NVALUES; i++) {
        unary(values[i]);
        for (j = 0; j < NVALUES; j++) {
            binary(values[i], values[j]);
            assigning(values[i], values[j]);
        }
    }
    for (op = 0; op < OP_COUNT; op++)
        printf("%s %-9s %3d results, sum %08lx\n", TNAME, op_names[op], counts[op], sums[op]);
}
