/* atexit takes 32 functions and refuses the 33rd; returning from main
   runs them in reverse order, each once, with main's status kept. */
// status: 4
// stdout-has: refused: 1
// stdout-has: order ok: 1
#include <stdio.h>
#include <stdlib.h>

static int calls, order_ok = 1;

static void count(void)
{
    calls++;
    if (calls == 32)
        printf("order ok: %d\n", order_ok);
}

static void first(void)
{
    /* Registered first, so it must run after the 31 others. */
    if (calls != 31)
        order_ok = 0;
    count();
}

int main(void)
{
    int i, refused;
    atexit(first);
    for (i = 1; i < 32; i++)
        atexit(count);
    refused = atexit(count) != 0;
    printf("refused: %d\n", refused);
    return 4;
}
