/* Anonymous struct and union members (in the default mode, not only
   C11): members reached through one and two levels of them, the members
   declared after them, positional and designated initializers that step
   into them, copies of the whole struct, and sizeof/offsetof of the
   layout (the same on both byte orders: no member is read through
   another). */
#include <stdio.h>
#include <stddef.h>

struct S {
    int a;
    union {
        int c;
        short d;
    };
    int e;
    struct {
        char x, y;
        union {
            int deep;
            char deep_c;
        };
    };
    int f;
};

typedef struct {
    int kind;
    union {
        struct { int w, h; };
        struct { int r; };
    };
} Shape;

static int area(const Shape *s) { return s->kind == 0 ? s->w * s->h : 3 * s->r * s->r; }

static struct S global = { 1, { 2 }, 3, { 4, 5, { 6 } }, 7 };

int main(void)
{
    struct S s, t;
    Shape shapes[2] = { { 0, { { 3, 4 } } }, { .kind = 1, .r = 2 } };
    struct S des = { .e = 30, .deep = 60, .a = 10, .c = 20, .f = 70, .y = 50 };

    s.a = 1;
    s.c = 2;
    s.e = 3;
    s.x = 4;
    s.y = 5;
    s.deep = 6;
    s.f = 7;
    t = s;
    printf("%d %d %d %d %d %d %d\n", t.a, t.c, t.e, t.x, t.y, t.deep, t.f);
    printf("%d %d %d %d %d %d %d\n", global.a, global.c, global.e, global.x, global.y,
           global.deep, global.f);
    printf("%d %d %d %d %d %d\n", des.a, des.c, des.e, des.y, des.deep, des.f);
    printf("%d %d\n", area(&shapes[0]), area(&shapes[1]));
    printf("%d %d %d %d %d\n", (int)sizeof(struct S), (int)offsetof(struct S, e),
           (int)offsetof(struct S, y), (int)offsetof(struct S, deep),
           (int)offsetof(struct S, f));
    s.d = 9;
    s.deep_c = 8;
    printf("%d %d\n", s.d, s.deep_c);
    return 0;
}
