/* _Exit ends the program at once: atexit functions do not run, and the
   status is the one given. */
// status: 9
// stdout-has: before _Exit
#include <stdio.h>
#include <stdlib.h>

static void handler(void)
{
    puts("FAIL: atexit function ran");
}

int main(void)
{
    atexit(handler);
    puts("before _Exit");
    _Exit(9);
}
