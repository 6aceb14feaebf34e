/* Every statement kind: if/else chains, while, do-while, for with each
   clause left out, break and continue in each loop, goto forwards and
   backwards and out of nested loops, labels, empty and compound
   statements, return from inside loops, and block-scoped shadowing. */
// variant gpulocal: -gpulocal
// variant dsplocal: -dsplocal | -dsp
#include "check.h"

static int classify(int x)
{
    if (x < 0)
        return -1;
    else if (x == 0)
        return 0;
    else if (x < 10)
        return 1;
    else
        return 2;
}

static int nested_if(int a, int b)
{
    int r = 0;
    if (a)
        if (b)
            r = 1;
        else /* binds to the inner if */
            r = 2;
    return r;
}

static int loops(int n)
{
    int sum = 0, i;

    i = 0;
    while (i < n)
        sum += i++;            /* 0+1+..+n-1 */
    i = 0;
    do
        sum += 100;
    while (++i < 3);           /* 300 */
    i = 0;
    do {
        sum += 1000;
    } while (0);               /* once */
    for (i = 0; i < n; i++) {
        if (i == 2)
            continue;
        if (i == 6)
            break;
        sum += 10000;          /* i = 0,1,3,4,5 */
    }
    return sum;
}

static int for_clauses(void)
{
    int i = 0, n = 0;
    for (; i < 5; i++)
        n++;
    for (i = 0; i < 5;)
        i += 2, n += 10;
    for (i = 0;; i++) {
        if (i == 4)
            break;
        n += 100;
    }
    for (;;) {
        n += 1000;
        if (n > 3000)
            break;
    }
    for (int j = 0; j < 3; j++) /* declaration in the first clause */
        n += 10000;
    return n;
}

static int while_break_continue(void)
{
    int i = 0, n = 0;
    while (1) {
        i++;
        if (i & 1)
            continue;
        if (i > 10)
            break;
        n += i;                /* 2+4+6+8+10 */
    }
    do {
        i--;
        if (i == 5)
            continue;          /* goes to the test */
        n += 100;
    } while (i > 3);           /* i = 11 down to 3, 5 skipped */
    return n;
}

static int goto_loop(int n)
{
    int i = 0, sum = 0;
again:
    if (i >= n)
        goto out;
    sum += i;
    i++;
    goto again;
out:
    return sum;
}

static int goto_out_of_nest(void)
{
    int i, j, found = -1;
    for (i = 0; i < 10; i++)
        for (j = 0; j < 10; j++)
            if (i * j == 42) {
                found = i * 100 + j;
                goto done_search;
            }
done_search:
    return found;
}

static int nested_loops(void)
{
    int i, j, n = 0;
    for (i = 0; i < 5; i++) {
        for (j = 0; j < 5; j++) {
            if (j > i)
                break;         /* only the inner loop */
            if ((i + j) & 1)
                continue;
            n++;
        }
    }
    return n;
}

static int return_from_loop(const int *a, int n, int want)
{
    int i;
    for (i = 0; i < n; i++)
        if (a[i] == want)
            return i;
    return -1;
}

static int shadowing(void)
{
    int x = 1, r = 0;
    {
        int x = 2;
        r += x;
        {
            int x = 3;
            r += x * 10;
        }
        r += x * 100;
    }
    r += x * 1000;
    return r;
}

static int empty_statements(int n)
{
    int i;
    for (i = 0; i < n; i++)
        ;
    ;
    {
    }
    if (n)
        ;
    else
        ;
    return i;
}

static int side_effects_in_conditions(void)
{
    int i = 0, calls = 0;
    while (calls++, i++ < 3)
        ;
    return calls * 10 + i;     /* 4 tests, i ends at 4 */
}

int main(void)
{
    static const int table[] = {5, 8, 13, 21, 34};

    EQ(classify(-5), -1);
    EQ(classify(0), 0);
    EQ(classify(7), 1);
    EQ(classify(10), 2);
    EQ(nested_if(1, 1), 1);
    EQ(nested_if(1, 0), 2);
    EQ(nested_if(0, 1), 0);
    EQ(loops(8), 28 + 300 + 1000 + 50000);
    EQ(loops(0), 300 + 1000);
    EQ(for_clauses(), 33435);
    EQ(while_break_continue(), 830);
    EQ(goto_loop(10), 45);
    EQ(goto_loop(0), 0);
    EQ(goto_out_of_nest(), 607);
    EQ(nested_loops(), 9);
    EQ(return_from_loop(table, 5, 21), 3);
    EQ(return_from_loop(table, 5, 22), -1);
    EQ(shadowing(), 1232);
    EQ(empty_statements(17), 17);
    EQ(side_effects_in_conditions(), 44);
    return done("statements");
}
