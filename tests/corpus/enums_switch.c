/* Enums in switches: a token kind enum with explicit and implicit values,
   switches with fall-through groups, defaults, nested switches, enum
   arithmetic for the next state, and enums as array indices and bit
   flags. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>

// Maps enum values to text, numbers and successor values through switches and arithmetic. Token
// kinds mix character codes with small numbers, weekdays run from 0 so they can index arrays and
// wrap by remainder, and permissions are single bits that combine with OR. The functions keep no
// state; main feeds them valid values and a few outside the named ones to reach the default
// branches.
enum kind { K_EOF = -1, K_NUM = 1, K_IDENT, K_PLUS = '+', K_MINUS = '-', K_STAR = '*', K_LPAREN = '(' };
enum weekday { MON, TUE, WED, THU, FRI, SAT, SUN, DAYS };
enum perm { P_READ = 1 << 0, P_WRITE = 1 << 1, P_EXEC = 1 << 2, P_ALL = P_READ | P_WRITE | P_EXEC };

static const char *kind_name(enum kind k)
{
    switch (k) {
    case K_EOF: return "eof";
    case K_NUM: return "number";
    case K_IDENT: return "identifier";
    case K_PLUS:
    case K_MINUS: return "additive";
    case K_STAR: return "multiplicative";
    default: return "other";
    }
}

static int hours(enum weekday d)
{
    int h = 0;
    switch (d) {
    case MON:
        // Monday gets 1 here and 8 more from the group below, 9 in total; a break here would leave
        // it at 1.
        h += 1;        /* meeting */
        /* fall through */
    case TUE:
    case WED:
    case THU:
        h += 8;
        break;
    case FRI:
        h = 6;
        break;
    case SAT:
    case SUN:
        break;
    // Reached by values outside the week, such as the 8 that main passes, and yields -1.
    default:
        h = -1;
    }
    return h;
}

// The remainder wraps the week: SUN is 6, and (6 + 1) % 7 gives 0, which is MON.
static enum weekday next_day(enum weekday d) { return (enum weekday)((d + 1) % DAYS); }

static void describe(unsigned p, char out[4])
{
    out[0] = p & P_READ ? 'r' : '-';
    out[1] = p & P_WRITE ? 'w' : '-';
    out[2] = p & P_EXEC ? 'x' : '-';
    out[3] = '\0';
}

static int classify(enum kind k, int depth)
{
    switch (k) {
    case K_LPAREN:
        // Each branch of this inner switch returns, so control cannot run on into K_NUM.
        switch (depth) {
        case 0: return 10;
        case 1: case 2: return 20 + depth;
        default: return 99;
        }
    case K_NUM:
        return depth > 0 ? 1 : 0;
    default:
        break;
    }
    return -k;
}

int main(void)
{
    static const enum kind kinds[] = {K_NUM, K_IDENT, K_PLUS, K_MINUS, K_STAR, K_LPAREN, K_EOF, (enum kind)7};
    static const char *day_names[DAYS] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    enum weekday d = SAT;
    int week = 0, i;
    unsigned p;
    char text[4];

    for (i = 0; i < (int)(sizeof kinds / sizeof kinds[0]); i++)
        printf("%d %s\n", kinds[i], kind_name(kinds[i]));
    // Nine days from SAT pass the wrap: 0+0+9+8+8+8+6+0+0 makes a week of 39.
    for (i = 0; i < 9; i++, d = next_day(d)) {
        printf("%s:%d ", day_names[d], hours(d));
        week += hours(d);
    }
    printf("\nweek %d hours(8) %d\n", week, hours((enum weekday)8));
    // P_ALL is 7, so p takes every combination of the three bits; 5 prints as r-x.
    for (p = 0; p <= P_ALL; p++) {
        describe(p, text);
        printf("%u=%s%c", p, text, p == P_ALL ? '\n' : ' ');
    }
    for (i = 0; i < 4; i++)
        printf("classify %d %d %d\n", classify(K_LPAREN, i), classify(K_NUM, i), classify(K_STAR, i));
    printf("sizeof(enum kind) %u, P_ALL %d, DAYS %d\n", (unsigned)sizeof(enum kind), P_ALL, DAYS);
    return 0;
}
