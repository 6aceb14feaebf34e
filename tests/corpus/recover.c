/* Error recovery with setjmp and longjmp, as parsers and command loops use
   it: a nested-list reader that throws on malformed input from deep inside
   the recursion, with volatile locals that keep their values across the
   jump, a depth limit, and a command loop that carries on after each
   failure. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <setjmp.h>
#include <stdio.h>

enum error { E_NONE, E_UNEXPECTED, E_DEPTH, E_END };
static const char *const error_text[] = {"none", "unexpected character", "too deep", "unexpected end"};

typedef struct {
    const char *p;
    jmp_buf fail;
    int depth, max_depth, atoms;
} reader;

static void throw(reader *r, enum error e) { longjmp(r->fail, (int)e); }

static long read_list(reader *r);

static long read_item(reader *r)
{
    long v = 0;
    while (*r->p == ' ')
        r->p++;
    if (*r->p == '(') {
        r->p++;
        return read_list(r);
    }
    if (*r->p < '0' || *r->p > '9')
        throw(r, *r->p ? E_UNEXPECTED : E_END);
    while (*r->p >= '0' && *r->p <= '9')
        v = v * 10 + (*r->p++ - '0');
    r->atoms++;
    return v;
}

/* A list's value: the sum of its items times its depth. */
static long read_list(reader *r)
{
    long sum = 0;
    if (++r->depth > r->max_depth)
        throw(r, E_DEPTH);
    for (;;) {
        while (*r->p == ' ')
            r->p++;
        if (*r->p == ')') {
            r->p++;
            break;
        }
        sum += read_item(r);
    }
    return sum * r->depth--;
}

static int parse(const char *text, long *value)
{
    reader r;
    volatile int attempts = 0;
    int e;
    r.p = text;
    r.depth = r.atoms = 0;
    r.max_depth = 4;
    e = setjmp(r.fail);
    attempts++;
    if (e != 0) {
        printf("  error: %s at offset %d (depth %d, %d atoms, attempt %d)\n", error_text[e],
               (int)(r.p - text), r.depth, r.atoms, attempts);
        return e;
    }
    *value = read_item(&r);
    return 0;
}

int main(void)
{
    static const char *inputs[] = {
        "42", "(1 2 3)", "(1 (2 3) 4)", "((((5))))", "(((((6)))))", "(1 2", "(1 x 2)", "", "(10 (20 (30)) 40)",
    };
    unsigned i;
    volatile int failures = 0;
    jmp_buf outer;
    volatile int rounds = 0;

    for (i = 0; i < sizeof inputs / sizeof inputs[0]; i++) {
        long v = 0;
        printf("\"%s\"\n", inputs[i]);
        if (parse(inputs[i], &v) == 0)
            printf("  value %ld\n", v);
        else
            failures++;
    }
    if (setjmp(outer) < 3) {
        rounds++;
        longjmp(outer, rounds);
    }
    printf("failures %d, rounds %d\n", failures, rounds);
    return 0;
}
