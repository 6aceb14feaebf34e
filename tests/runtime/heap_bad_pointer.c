/* A pointer into the middle of a block, or outside the heap, is no block
   from malloc: free stops the program. */
// status: 134
// stdout-has: heap: free(
// stdout-has: not a block from malloc
#include <stdio.h>
#include <stdlib.h>

static int global[4];

int main(void)
{
    char *a = malloc(40);
    free(global);
    puts("FAIL: free returned");
    free(a);
    return 0;
}
