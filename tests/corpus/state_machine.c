/* A table-free state machine that scans lines of a small config format
   ("key = value  # comment", quoted values with escapes) and a second one,
   driven by a transition table, that recognises signed decimal and hex
   numbers. Errors report their line and column. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <string.h>

// Splits config lines into a key and a value, and converts text to a long, with one state machine
// for each job. parse_line holds its state in a switch and fills the caller's entry, while number
// looks up its moves in next_state after classify has reduced the character to a class. Both treat
// the terminating NUL as input, so text that stops too early is rejected in the same way as a
// wrong character. main runs them over fixed samples and reads the results only when the return
// value reports success.
typedef enum { S_START, S_KEY, S_BEFORE_EQ, S_BEFORE_VALUE, S_VALUE, S_QUOTED,
               S_ESCAPE, S_COMMENT, S_ERROR } state;

typedef struct {
    char key[16], value[32];
    int klen, vlen;
} entry;

// Returns 1 for an entry, 0 for a blank or comment line and -1 for an error, with *errcol set to a
// 1-based column. In "bad key = 1" the k at index 4 follows a space where '=' is due, so the
// column is 5. The strings in e are terminated only when 1 is returned.
static int parse_line(const char *line, entry *e, int *errcol)
{
    state s = S_START;
    const char *p;
    e->klen = e->vlen = 0;
    for (p = line;; p++) {
        char c = *p;
        switch (s) {
        case S_START:
            if (c == ' ' || c == '\t') break;
            if (c == '#' || c == '\0') return 0;
            if ((c >= 'a' && c <= 'z') || c == '_') { e->key[e->klen++] = c; s = S_KEY; break; }
            s = S_ERROR; break;
        case S_KEY:
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
                // Longer keys are cut to 15 characters, which leaves key[15] for the terminator.
                if (e->klen < 15) e->key[e->klen++] = c;
                break;
            }
            s = (c == '=') ? S_BEFORE_VALUE : (c == ' ') ? S_BEFORE_EQ : S_ERROR;
            break;
        case S_BEFORE_EQ:
            if (c == ' ') break;
            s = c == '=' ? S_BEFORE_VALUE : S_ERROR;
            break;
        case S_BEFORE_VALUE:
            if (c == ' ') break;
            if (c == '"') { s = S_QUOTED; break; }
            // An unquoted value needs at least one character, whereas "" in quotes passes and
            // gives an empty value.
            if (c == '\0' || c == '#') s = S_ERROR;
            else { e->value[e->vlen++] = c; s = S_VALUE; }
            break;
        case S_VALUE:
            if (c == '\0' || c == '#') goto done;
            if (e->vlen < 31) e->value[e->vlen++] = c;
            break;
        case S_QUOTED:
            if (c == '\0') { s = S_ERROR; break; }
            if (c == '\\') { s = S_ESCAPE; break; }
            if (c == '"') { s = S_COMMENT; break; }
            if (e->vlen < 31) e->value[e->vlen++] = c;
            break;
        case S_ESCAPE:
            if (c == '\0') { s = S_ERROR; break; }
            if (e->vlen < 31) e->value[e->vlen++] = c == 'n' ? '\n' : c == 't' ? '\t' : c;
            s = S_QUOTED;
            break;
        case S_COMMENT:
            if (c == '\0') goto done;
            // p[-1] stays inside the line, because this state is entered only after a closing
            // quote has been consumed.
            if (c != ' ' && c != '#' && p[-1] == '"') s = S_ERROR;
            break;
        case S_ERROR:
            break;
        }
        if (s == S_ERROR) {
            *errcol = (int)(p - line) + 1;
            return -1;
        }
        if (c == '\0')
            break;
    }
done:
    while (e->vlen > 0 && e->value[e->vlen - 1] == ' ')
        e->vlen--;
    e->key[e->klen] = '\0';
    e->value[e->vlen] = '\0';
    return 1;
}

/* Numbers: [+-]? (0x hex+ | digit+), by a transition table. */
enum cls { C_SIGN, C_ZERO, C_DIGIT, C_X, C_HEX, C_OTHER, C_END, NCLS };
enum nstate { N_BEGIN, N_SIGNED, N_ZERO, N_DEC, N_X, N_HEX, N_OK, N_BAD };
// Rows exist only for the states before N_OK, so N_OK and N_BAD must stay last in the enum and
// must end the loop before they are used as an index.
static const unsigned char next_state[N_OK][NCLS] = {
    /*             sign      zero    digit   x     hexletter other  end */
    [N_BEGIN]  = {N_SIGNED, N_ZERO, N_DEC, N_BAD, N_BAD, N_BAD, N_BAD},
    [N_SIGNED] = {N_BAD,    N_ZERO, N_DEC, N_BAD, N_BAD, N_BAD, N_BAD},
    [N_ZERO]   = {N_BAD,    N_DEC,  N_DEC, N_X,   N_BAD, N_BAD, N_OK},
    [N_DEC]    = {N_BAD,    N_DEC,  N_DEC, N_BAD, N_BAD, N_BAD, N_OK},
    [N_X]      = {N_BAD,    N_HEX,  N_HEX, N_BAD, N_HEX, N_BAD, N_BAD},
    [N_HEX]    = {N_BAD,    N_HEX,  N_HEX, N_BAD, N_HEX, N_BAD, N_OK},
};

// Zero has a class of its own because it alone can lead into the 0x prefix.
static enum cls classify(char c)
{
    if (c == '+' || c == '-') return C_SIGN;
    if (c == '0') return C_ZERO;
    if (c >= '1' && c <= '9') return C_DIGIT;
    if (c == 'x' || c == 'X') return C_X;
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return C_HEX;
    return c ? C_OTHER : C_END;
}

// Returns 1 and writes *out on success; on 0, *out is left untouched. For "0x1F" v goes 0, 1, 31,
// as 1 * 16 + 15.
static int number(const char *s, long *out)
{
    enum nstate st = N_BEGIN;
    long v = 0;
    int neg = 0, base = 10;
    for (;; s++) {
        enum cls c = classify(*s);
        st = (enum nstate)next_state[st][c];
        if (st == N_BAD) return 0;
        if (st == N_OK) break;
        // The x is accepted only straight after a single leading zero, so v is still 0 when the
        // base changes.
        if (c == C_SIGN) neg = *s == '-';
        else if (c == C_X) base = 16;
        else {
            int d = *s <= '9' ? *s - '0' : (*s | 0x20) - 'a' + 10;
            v = v * base + d;
        }
    }
    *out = neg ? -v : v;
    return 1;
}

int main(void)
{
    static const char *config[] = {
        "# settings",
        "name = tarn",
        "  width=320   ",
        "title = \"a \\\"quoted\\\" word\\n\" # trailing",
        "bad key = 1",
        "depth = 8 # bits",
        "= nothing",
        "path = \"unterminated",
        "",
    };
    static const char *nums[] = {"42", "-17", "+0", "0x1F", "-0xff", "0x", "12a", "", "007", "+-3"};
    size_t i;
    for (i = 0; i < sizeof config / sizeof config[0]; i++) {
        entry e;
        int col = 0, r = parse_line(config[i], &e, &col);
        if (r > 0)
            printf("line %u: [%s] = [%s] (%d)\n", (unsigned)i + 1, e.key, e.value, (int)strlen(e.value));
        else if (r < 0)
            printf("line %u: error at column %d\n", (unsigned)i + 1, col);
    }
    for (i = 0; i < sizeof nums / sizeof nums[0]; i++) {
        long v;
        if (number(nums[i], &v))
            printf("\"%s\" -> %ld\n", nums[i], v);
        else
            printf("\"%s\" -> not a number\n", nums[i]);
    }
    return 0;
}
