/* setjmp and longjmp: jumps out of several call levels (with stack
   arguments, big frames and recursion in between), volatile locals that
   keep values changed after setjmp, longjmp(env, 0) arriving as 1, nested
   jump buffers, a jump back into a loop a thousand times (the stacks must
   come back each time) and locals of the setjmp caller left intact. */
// variant gpulocal: -gpulocal
// variant dsplocal: -dsplocal | -dsp
#include <setjmp.h>
#include <stdio.h>

static jmp_buf outer, inner;
static int depth_reached;

static int many(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j, int k)
{
    return a + b + c + d + e + f + g + h + i + j + k;
}

static void level3(int v)
{
    volatile int big[40];
    int i;
    for (i = 0; i < 40; i++)
        big[i] = v + i;
    depth_reached = 3;
    longjmp(outer, big[39] - 39 + many(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11) - 66);
}

static int level2(int v)
{
    int r = many(v, v, v, v, v, v, v, v, v, v, v);
    depth_reached = 2;
    level3(r / 11);
    return -1;
}

static int level1(int v)
{
    depth_reached = 1;
    return level2(v + 1) + 100;
}

static void recurse(int n)
{
    if (n < 0)
        return;
    if (n == 0)
        longjmp(inner, 0);
    recurse(n - 1);
}

static int counter_jumps(void)
{
    jmp_buf env;
    volatile int count = 0;
    if (setjmp(env) < 1000)
        count++;
    if (count < 1000)
        longjmp(env, count);
    return count;
}

static int inner_then_outer(void)
{
    volatile int stage = 0;
    int r = setjmp(inner);
    if (r == 0) {
        stage = 10;
        recurse(25);
    }
    stage += r;                 /* r is 1: longjmp(inner, 0) */
    if (stage == 11)
        longjmp(outer, 77);
    return stage;
}

int main(void)
{
    volatile int kept = 5;
    volatile long long wide = 0x123456789LL;
    char text[8] = "intact";
    int r;

    r = setjmp(outer);
    if (r == 0) {
        kept = 6;
        wide += 1;
        level1(41);
        printf("FAIL: level1 returned\n");
        return 1;
    }
    printf("from level %d: %d, kept %d, wide %llx, text %s\n", depth_reached, r, kept, wide, text);

    kept = 7;
    r = setjmp(outer);
    if (r == 0) {
        inner_then_outer();
        printf("FAIL: inner_then_outer returned\n");
        return 1;
    }
    printf("nested: %d, kept %d\n", r, kept);

    printf("a thousand jumps: %d\n", counter_jumps());
    printf("and after them: %d\n", many(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, kept));
    return 0;
}
