/* Writing past the end of a block breaks the next block's header: free
   of that next block stops the program instead of corrupting the heap. */
// status: 134
// stdout-has: heap: free(
// stdout-has: corrupted block header (overrun?)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void)
{
    char *a = malloc(24);
    char *b = malloc(24);
    memset(a, 0x55, 40);   /* 16 bytes too many: b's header */
    free(b);
    puts("FAIL: free returned");
    return 0;
}
