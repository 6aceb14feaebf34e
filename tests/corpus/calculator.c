/* A tokenizer and recursive-descent calculator for integer expressions with
   variables: + - * / % unary minus, parentheses, comparison, assignment and
   ';'-separated statements. Errors carry their position; division by zero
   is an error, not a crash. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <string.h>

// Evaluates expressions while parsing them, without building a tree. next reads the single token
// of lookahead into tok, and has to run once before expr. Control goes down from expr through sum
// and term to primary, from loosest to tightest binding, and each leaves tok at the first token it
// did not use. The parser struct made by run holds the variables and the first error, so variables
// last from statement to statement but not from one run to the next.
typedef enum { T_END, T_NUM, T_NAME, T_OP, T_ERROR } tok_kind;

typedef struct {
    tok_kind kind;
    long value;
    char name[8];
    char op;        /* '+', '<', 'l' for <=, 'e' for ==, ... */
    int pos;
} token;

typedef struct {
    const char *src;
    int pos;
    token tok;
    const char *error;
    int error_pos;
    long vars[26];
} parser;

static void next(parser *p)
{
    const char *s = p->src;
    token *t = &p->tok;
    while (s[p->pos] == ' ')
        p->pos++;
    t->pos = p->pos;
    char c = s[p->pos];
    if (c == '\0') {
        // This test has to come before strchr, which would also match the terminating zero of its
        // list. The position stays put, so further calls give T_END again.
        t->kind = T_END;
    } else if (c >= '0' && c <= '9') {
        t->kind = T_NUM;
        t->value = 0;
        while (s[p->pos] >= '0' && s[p->pos] <= '9')
            t->value = t->value * 10 + (s[p->pos++] - '0');
    } else if (c >= 'a' && c <= 'z') {
        int n = 0;
        t->kind = T_NAME;
        // Letters beyond the seventh are consumed but not stored, which leaves room for the
        // terminator.
        while (s[p->pos] >= 'a' && s[p->pos] <= 'z')
            if (n < 7) t->name[n++] = s[p->pos++]; else p->pos++;
        t->name[n] = '\0';
    } else if (strchr("+-*/%()=<>;", c)) {
        t->kind = T_OP;
        t->op = c;
        p->pos++;
        if ((c == '<' || c == '=' || c == '>') && s[p->pos] == '=') {
            t->op = c == '<' ? 'l' : c == '>' ? 'g' : 'e';
            p->pos++;
        }
    } else {
        // The position is not advanced, so the same character would be reported again; callers
        // stop because no rule accepts this kind.
        t->kind = T_ERROR;
    }
}

static void fail(parser *p, const char *msg)
{
    // The first error is kept because parsing goes on after it and may cause others.
    if (!p->error) {
        p->error = msg;
        // tok is the lookahead, so an error noticed after an operand is placed behind it: 10 / (5
        // - 5) reports position 12, the end of the text.
        p->error_pos = p->tok.pos;
    }
}

static int is_op(const parser *p, char op) { return p->tok.kind == T_OP && p->tok.op == op; }

static long expr(parser *p);

static long primary(parser *p)
{
    long v = 0;
    if (p->tok.kind == T_NUM) {
        v = p->tok.value;
        next(p);
    } else if (p->tok.kind == T_NAME) {
        // The first letter alone selects the variable, so names that share it share a slot.
        char name = p->tok.name[0];
        next(p);
        // The right side is a full expr, so a = b = 5 sets b first and passes 5 on to a. In 1 + x
        // = 2 + 3 the assignment takes 2 + 3 and the sum is 6.
        if (is_op(p, '=')) {
            next(p);
            v = expr(p);
            p->vars[name - 'a'] = v;
        } else {
            v = p->vars[name - 'a'];
        }
    } else if (is_op(p, '(')) {
        next(p);
        v = expr(p);
        if (!is_op(p, ')'))
            fail(p, "')' expected");
        next(p);
    } else if (is_op(p, '-')) {
        next(p);
        // Recursing into primary makes the sign bind tighter than binary operators, so -100 % 7 is
        // (-100) % 7, which is -2, and signs can be stacked.
        v = -primary(p);
    } else {
        fail(p, "operand expected");
    }
    return v;
}

static long term(parser *p)
{
    long v = primary(p);
    while (is_op(p, '*') || is_op(p, '/') || is_op(p, '%')) {
        // The operator is saved because next overwrites the token.
        char op = p->tok.op;
        long r;
        next(p);
        r = primary(p);
        if (op == '*')
            v *= r;
        else if (r == 0)
            fail(p, "division by zero");
        else
            v = op == '/' ? v / r : v % r;
    }
    return v;
}

static long sum(parser *p)
{
    long v = term(p);
    while (is_op(p, '+') || is_op(p, '-')) {
        int plus = p->tok.op == '+';
        next(p);
        v = plus ? v + term(p) : v - term(p);
    }
    return v;
}

static long expr(parser *p)
{
    long v = sum(p);
    // A lone '=' is not in this list, so it ends the expression. Comparisons yield 0 or 1 and
    // chain from the left: 3 > 2 > 1 becomes 1 > 1, which is 0.
    while (p->tok.kind == T_OP && strchr("<>lge", p->tok.op)) {
        char op = p->tok.op;
        long r;
        next(p);
        r = sum(p);
        switch (op) {
        case '<': v = v < r; break;
        case '>': v = v > r; break;
        case 'l': v = v <= r; break;
        case 'g': v = v >= r; break;
        default: v = v == r; break;
        }
    }
    return v;
}

static void run(const char *src)
{
    parser p;
    // Zeroing makes unassigned variables read as 0 and clears the error.
    memset(&p, 0, sizeof p);
    p.src = src;
    next(&p);
    printf("%-28s =>", src);
    for (;;) {
        long v = expr(&p);
        // Tested before printing, because after an error v is meaningless; values of earlier
        // statements are already out.
        if (p.error)
            break;
        printf(" %ld", v);
        if (p.tok.kind == T_END)
            break;
        if (!is_op(&p, ';')) {
            fail(&p, "';' expected");
            break;
        }
        // Another statement must follow, so a trailing ';' ends in "operand expected".
        next(&p);
    }
    if (p.error)
        printf(" error at %d: %s", p.error_pos, p.error);
    printf("\n");
}

int main(void)
{
    run("1 + 2 * 3");
    run("(1 + 2) * 3 - -4");
    run("x = 7; y = x * x; y - x");
    run("a = b = 5; a + b");
    run("100 / 7; 100 % 7; -100 / 7; -100 % 7");
    run("1 < 2; 2 <= 1; 3 == 3; 4 >= 5");
    run("2 * (3 + 4");
    run("10 / (5 - 5)");
    run("1 + ; 2");
    run("7 $ 3");
    run("n = 1; n = n * 2; n = n * 2; n * 2");
    return 0;
}
