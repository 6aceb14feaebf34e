/* _Alignas with a type and with a constant expression: on struct members
   (the layout, the struct's own alignment and size follow), on file-scope
   objects, static locals and automatic objects up to the stack's
   alignment (4), and the strictest of several given. Only offsets, sizes
   and address remainders are printed. */
#include <stdio.h>
#include <stddef.h>

struct A { char c; _Alignas(8) char d; int e; };
struct B { char c; _Alignas(long long) int i; };
struct C { char c; _Alignas(16) int x; char tail; };
struct D { char c; _Alignas(2) _Alignas(8) _Alignas(4) char strictest; };
struct E { char c; _Alignas(0) short s; };

_Alignas(16) char g1[3];
char pad1;
_Alignas(struct A) static char g2;
char pad2;
_Alignas(8) int g3 = 5;
_Alignas(struct C) char g4;

static int locals(void)
{
    static char s1;
    _Alignas(8) static char s2[2];
    char c1;
    _Alignas(4) char l1;
    char c2;
    _Alignas(int) char l2[5];
    c1 = c2 = s1 = 0;
    l1 = l2[0] = s2[0] = 1;
    return (int)((size_t)s2 % 8) + (int)((size_t)&l1 % 4) + (int)((size_t)l2 % 4) + c1 + c2 +
           s1 + l1 + l2[0] + s2[0] - 3;
}

int main(void)
{
    printf("%d %d %d %d\n", (int)sizeof(struct A), (int)offsetof(struct A, d),
           (int)offsetof(struct A, e), (int)_Alignof(struct A));
    printf("%d %d %d\n", (int)sizeof(struct B), (int)offsetof(struct B, i), (int)_Alignof(struct B));
    printf("%d %d %d %d\n", (int)sizeof(struct C), (int)offsetof(struct C, x),
           (int)offsetof(struct C, tail), (int)_Alignof(struct C));
    printf("%d %d %d %d\n", (int)sizeof(struct D), (int)offsetof(struct D, strictest),
           (int)sizeof(struct E), (int)offsetof(struct E, s));
    printf("%d %d %d %d\n", (int)((size_t)g1 % 16), (int)((size_t)&g2 % 8),
           (int)((size_t)&g3 % 8), (int)((size_t)&g4 % 16));
    printf("%d %d\n", locals(), g3 + pad1 + pad2);
    return 0;
}
