/* An overrun into a free block's links is found by the next malloc that
   walks them. */
// status: 134
// stdout-has: heap: malloc(
// stdout-has: corrupted free list (overrun?)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void)
{
    char *a = malloc(16);
    char *b = malloc(64);
    char *c = malloc(16);
    free(b);                    /* b's links now live in its payload */
    memset(a, 0x11, 16 + 8 + 8); /* past a's end, through b's header into its links */
    malloc(100);
    puts("FAIL: malloc returned");
    free(c);
    return 0;
}
