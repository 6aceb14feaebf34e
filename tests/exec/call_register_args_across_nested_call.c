/* Register arguments already evaluated must survive a call inside a later
   (leftward) argument. With temporaries in variables (-O=2) the argument
   registers were loaded as each argument was evaluated, and the nested
   call overwrote r3..r6 (found by csmith at -O=2: a pointer argument
   arrived as garbage). */
// variant temps-in-variables: -O=2
#include "check.h"

static int h(int a, int b, int c, int d, int e) { return a + b + c + d + e; }
static int f(int a) { return h(a, a, a, a, a); }
static int g(int a, int b, int c, int d, int e) { return a * 10000 + b * 1000 + c * 100 + d * 10 + e; }

struct Pair { int x, y; };
static struct Pair make(int x, int y) { struct Pair p; p.x = x; p.y = h(x, y, 0, 0, 0); return p; }
static int sum(int *p, int n, int m) { return *p + n + m; }
static int (*pick(int k))(int) { return k ? f : 0; }

int main(void)
{
    int v = 7;
    struct Pair p;
    EQ(g(f(1), 2, 3, 4, 5), 52345);
    EQ(g(1, f(2), 3, f(0), 5), 20305);
    EQ(sum(&v, f(1), 9), 21);
    p = make(f(2), g(0, 0, 0, 1, f(1)));
    EQ(p.x, 10);
    EQ(p.y, 25);
    EQ(g(2, 3, 4, 5, pick(1)(3)), 23465);
    return done("call_register_args_across_nested_call");
}
