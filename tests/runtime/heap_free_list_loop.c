/* Free-list links overwritten so that they form a loop between two free
   blocks: malloc finds it instead of walking the loop for ever. */
// status: 134
// stdout-has: heap: malloc(
// stdout-has: corrupted free list (overrun?)
#include <stdio.h>
#include <stdlib.h>

int main(void)
{
    char *a = malloc(16), *b = malloc(16), *c = malloc(16), *d = malloc(16);
    char *e = malloc(16);
    free(b);
    free(d);                    /* free list: d, b, then the rest of the heap */
    ((char **)b)[0] = d - 8;    /* b's next: d's header */
    malloc(100000);             /* walks d, b, d, b, ... */
    puts("FAIL: malloc returned");
    free(a);
    free(c);
    free(e);
    return 0;
}
