/* Leaving the scope of a variable-length array gives its stack block back:
   at the end of a loop body run thousands of times, by break, continue and
   goto (conditional and not, out of several nested VLA blocks at once, and
   back to a label before a declaration), by return from inside one (the
   value survives the release, also a long long and a struct), through
   switch cases, and in recursion. Each loop allocates about 1 KB per
   iteration: without the release the 128 KB stack would overflow into
   the frame stack. */
// variant dsplocal: -dsplocal | -dsp
// variant temps-in-variables: -O=2
#define CHECK_64
#include "check.h"

struct pair { int a, b; };

static int loop_body(int n) {
    int k, sum = 0;
    for (k = 0; k < 3000; k++) {
        int big[n];
        big[0] = k;
        big[n - 1] = 2;
        if (k == 100)
            continue;
        sum += big[0] + big[n - 1];
    }
    return sum;
}

static int break_and_goto(int n) {
    int count = 0, i = 0;
again:
    {
        char buf[n + i % 4];
        buf[0] = 1;
        count += sizeof buf;
        if (++i < 2000)
            goto again;  /* back out of the block: frees buf */
    }
    while (1) {
        int t[n];
        t[0] = 5;
        if (t[0] == 5)
            break;
    }
    return count;
}

/* A label between two VLAs of one block: jumping back to it frees only
   the second. */
static int label_between(int n) {
    int first[n], rounds = 0;
    first[0] = 42;
back:
    {
        int second[n];
        second[n - 1] = rounds;
        if (second[n - 1] != rounds)
            return -1;
    }
    int third[n];
    third[n - 1] = first[0];
    if (++rounds < 1000)
        goto back;
    return third[n - 1] + rounds;
}

static int nested_goto(int n) {
    int found = -1, i, j;
    int a[n];
    for (i = 0; i < n; i++)
        a[i] = i;
    for (i = 0; i < n; i++) {
        int b[i + 1];
        for (j = 0; j <= i; j++)
            b[j] = a[j] * 2;
        for (j = 0; j <= i; j++) {
            short d[j + 1];
            d[j] = b[j];
            if (d[j] == 10 && i == 7) {
                found = i * 10 + j;
                goto out;  /* leaves two VLA blocks, keeps a */
            }
        }
    }
out:
    return found + a[n - 1];
}

static int logic(int n, int a, int b) {
    int it, res = 0;
    for (it = 0; it < 1000; it++) {
        int v[n];
        v[0] = it;
        if (a && v[0] > b) {
            res = v[0];
            break;
        }
        if (v[0] == 999 || (b < 0 && a))
            continue;
        res++;
    }
    return res;
}

static long long wide_return(int n) {
    {
        long long t[n];
        int i;
        for (i = 0; i < n; i++)
            t[i] = (long long)i << 33;
        if (n > 2)
            return t[n - 1] + 5;
    }
    return -1;
}

static struct pair struct_return(int n) {
    struct pair p[n];
    int i;
    for (i = 0; i < n; i++) {
        p[i].a = i;
        p[i].b = i * i;
    }
    return p[n - 1];
}

/* The variables declared after the block share its frame slots: the
   return value must not wait in the slot of the block's saved pointer. */
static int shared_slots(int n) {
    {
        int a[n];
        a[0] = n;
        if (n > 2)
            return a[0] + 7;
    }
    int x = n, y = 2;
    return x + y;
}

static int early_return(int n) {
    int i;
    if (n < 0)
        return -1;  /* before the function's first VLA */
    int a[n];
    for (i = 0; i < n; i++)
        a[i] = i;
    for (i = 0; i < n; i++)
        if (a[i] == 7)
            return i * 100;
    return n;
}

static int switches(int x, int n) {
    int r = 0;
    switch (x) {
    case 1: {
        int a[n];
        a[0] = 10;
        r = a[0];
        break;
    }
    case 2: {
        int a[n];
        a[n - 1] = 20;
        r = a[n - 1];
    } break;
    default:
        r = -1;
    }
    do {
        int z[n];
        z[0] = r;
        if (z[0] > 0) {
            r++;
            continue;
        }
    } while (0);
    return r;
}

static int recurse(int depth) {
    char buf[depth + 1];
    buf[depth] = (char)depth;
    if (depth == 0)
        return 0;
    return buf[depth] + recurse(depth - 1);
}

int main(void) {
    int i, s = 0;
    struct pair p;
    printf("loop_body %d\n", loop_body(250));
    printf("break_and_goto %d\n", break_and_goto(250));
    printf("label_between %d\n", label_between(250));
    printf("nested_goto %d\n", nested_goto(10));
    printf("logic %d %d %d\n", logic(250, 1, 500), logic(250, 0, 5), logic(250, 1, -1));
    EQ64(wide_return(4), (3LL << 33) + 5);
    EQ64(wide_return(2), -1);
    p = struct_return(5);
    EQ(p.a * 100 + p.b, 416);
    printf("shared_slots %d %d\n", shared_slots(3), shared_slots(1));
    printf("early_return %d %d %d\n", early_return(-1), early_return(3), early_return(10));
    printf("switches %d %d %d\n", switches(1, 300), switches(2, 300), switches(3, 300));
    for (i = 0; i < 100; i++)
        s += recurse(30);
    printf("recurse %d\n", s);
    return done("vla_scopes");
}
