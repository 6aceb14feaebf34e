/* abort ends the program with the simulator's abort status (134) without
   running the atexit functions. */
// status: 134
// stdout-has: before abort
#include <stdio.h>
#include <stdlib.h>

static void handler(void)
{
    puts("FAIL: atexit function ran");
}

int main(void)
{
    atexit(handler);
    puts("before abort");
    abort();
}
