/* Code after a label inside a branch that its constant condition never
   enters is still reached by jumps: goto into if (0), while (0), for (;0;),
   the else of if (1), and a case label inside if (0) in a switch body.
   Branches without labels stay out of the code. */
// variant O2: -O=2
#include <stdio.h>

static int calls;
static int touch(void) { return ++calls; }

static int into_if0(void) { goto in; if (0) { in: return 1; } return 0; }

static int into_while0(void)
{
    int n = 0;
    goto in;
    while (0) {
    in:
        n++;
        if (n < 3) continue;
        n += 50;
    }
    return n;
}

static int into_while0_side_effect(void)
{
    int n = 0;
    goto in;
    while (touch(), 0) {
    in:
        n += 10;
    }
    return n + calls * 100;
}

static int into_for0(void)
{
    int n = 0;
    goto in;
    for (; 0; n += 100) {
    in:
        n++;
        if (n < 3) continue;
    }
    return n;
}

static int into_else_of_if1(void)
{
    goto in;
    if (1) {
        return 5;
    } else {
    in:
        return 2;
    }
}

static int case_in_if0(int k)
{
    int r = 0;
    switch (k) {
    case 1:
        r = 10;
        if (0) {
        case 2:
            r += 20;
        }
        break;
    default:
        r = 7;
        if (0) {
        case 3:
            r = 30;
            break;
        }
        r++;
    }
    return r;
}

static int label_deep_in_dead_code(int x)
{
    if (x) goto deep;
    if (0) {
        x = 99;
        while (0) {
            x = 98;
        deep:
            x += 1000;
        }
        x += 1;
    }
    return x;
}

static int goto_into_switch_in_dead_code(int k)
{
    int r = 0;
    goto in;
    if (0) {
        switch (k) {
        case 1:
            r = 1;
        in:
            r += 2;
            break;
        }
        r += 40;
    }
    return r;
}

static int no_labels(void)
{
    int n = 0;
    if (0) { n = 99; }
    while (0) { n = 98; }
    if (1) n += 1; else n = 97;
    return n;
}

int main(void)
{
    printf("%d %d %d %d %d\n", into_if0(), into_while0(), into_while0_side_effect(), into_for0(),
           into_else_of_if1());
    printf("%d %d %d %d\n", case_in_if0(1), case_in_if0(2), case_in_if0(3), case_in_if0(4));
    printf("%d %d %d %d\n", label_deep_in_dead_code(0), label_deep_in_dead_code(5),
           goto_into_switch_in_dead_code(1), no_labels());
    return 0;
}
