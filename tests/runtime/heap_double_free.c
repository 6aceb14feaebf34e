/* Freeing a block twice, and freeing a pointer malloc never gave, stop
   the program with a message. */
// status: 134
// stdout-has: heap: free(
// stdout-has: block is not allocated (freed twice?)
#include <stdio.h>
#include <stdlib.h>

int main(void)
{
    char *a = malloc(10);
    char *b = malloc(10);
    free(a);
    free(a);
    puts("FAIL: free returned");
    free(b);
    return 0;
}
