/* realloc keeps a block where it is when it can: growing into a free
   block that follows, shrinking (the cut-off tail is reused at once), and
   moving only when the next block is taken. Also 8-byte alignment and
   the merge of a freed block with both neighbours. */
// status: 0
// stdout-has: grows in place: 1
// stdout-has: shrinks in place: 1
// stdout-has: tail reused: 1
// stdout-has: moves when blocked: 1, contents kept: 1
// stdout-has: freed neighbours merge: 1
// stdout-has: aligned: 1
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void)
{
    char *a = malloc(40), *b = malloc(200), *c = malloc(40), *q, *t, *m;
    int aligned = !((unsigned long)a & 7) && !((unsigned long)b & 7) && !((unsigned long)c & 7);
    memset(a, 'a', 40);
    free(b);
    q = realloc(a, 200);
    printf("grows in place: %d\n", q == a && q[39] == 'a');
    t = realloc(q, 24);
    printf("shrinks in place: %d\n", t == q);
    m = malloc(100);
    printf("tail reused: %d\n", m > t && m < c);
    q = realloc(t, 500);
    printf("moves when blocked: %d, contents kept: %d\n", q != t, q[0] == 'a' && q[23] == 'a');
    free(m);
    free(c);
    /* t's old place, m and c are now one free block before q. */
    m = malloc(40 + 200 + 40);
    printf("freed neighbours merge: %d\n", m == t);
    printf("aligned: %d\n", aligned && !((unsigned long)q & 7) && !((unsigned long)m & 7));
    free(m);
    free(q);
    return 0;
}
