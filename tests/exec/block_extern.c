/* A block-scope extern declaration names the file-scope object (or
   function) even where an outer local of the same name is visible: inside
   the block and the blocks nested in it the local is hidden, after the
   block it is visible again. Covers an object defined before and after
   the function, a file-scope static with no local over it, and a function declared in a block
   over a local of its name. */
#include <stdio.h>

int v = 10;
static int s = 20;

int twice(int x) { return 2 * x; }

static int bump_static(void)
{
    {
        extern int s; /* the file-scope static */
        s += 4;
    }
    return s;
}

static int use_later(void)
{
    int w = 1;
    {
        extern int w; /* defined below */
        w += 5;
        {
            printf("inner w %d\n", w);
        }
    }
    return w;
}

int w = 100;

int main(void)
{
    int v = 1, twice = 3;
    {
        extern int v;
        v++;
        printf("block v %d\n", v);
        {
            int x = 4;
            v += x;
            printf("nested v %d\n", v);
        }
    }
    printf("local v %d\n", v);
    {
        int twice(int);
        printf("call %d\n", twice(21));
    }
    printf("local twice %d\n", twice);
    twice = use_later();
    printf("later %d %d\n", twice, w);
    {
        extern int v;
        printf("globals %d %d\n", v, bump_static());
    }
    return 0;
}
