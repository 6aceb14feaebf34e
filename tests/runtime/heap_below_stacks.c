/* With a small main memory the heap still ends below both stacks: malloc
   runs dry (NULL, never a block that reaches the frame stack), and what
   it gave is below the locals of main with the stacks' reserve between. */
// tarnsim: -mem=0xA0000
// status: 0
// stdout-has: dry: 1
// stdout-has: below the stacks: 1
#include <stdio.h>
#include <stdlib.h>

int main(void)
{
    char local;
    char *p, *highest = 0;
    unsigned long total = 0;
    while ((p = malloc(1000)) != 0) {
        total += 1000;
        if (p > highest)
            highest = p;
    }
    printf("dry: %d\n", total > 0 && total < 0x20000);
    printf("below the stacks: %d\n", highest + 1000 < &local - 0x40000);
    return 0;
}
