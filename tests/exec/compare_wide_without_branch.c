/* A 64-bit compare or test whose branch goes to the next instruction: with
   temporaries in variables the branch is dropped, and the compare of a
   volatile operand (which must still be read) was left without a branch,
   an internal error in code generation (found by csmith at the full flag
   set, seed 139). */
// variant temps-in-variables: -O=2
#include <stdio.h>

volatile unsigned long long vu = 5;
volatile long long vs = -5;
int hits;

static int cases(int x)
{
    int n = 0;
    if ((x > vu) || 1) n++;
    if ((x < vs) || 1) n++;
    if ((x == vu) || 1) n++;
    if ((x != vs) || 1) n++;
    if (vu || 1) n++;
    if (!vs || 1) n++;
    if ((vu >= (unsigned long long)x) || 1) n++;
    if ((vs <= x) || 1) n++;
    hits += (x > vu) || -8L;
    return n;
}

int main(void)
{
    int a = cases(3), b = cases(-7);
    printf("%d %d %d\n", a, b, hits);
    return !(a == 8 && b == 8 && hits == 2);
}
