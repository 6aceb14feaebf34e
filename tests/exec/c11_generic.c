/* C11 forms in the default mode: _Generic selecting by the controlling
   expression's type after lvalue conversion (qualifiers dropped, arrays
   and functions as pointers, no promotion of char and short), with
   pointer, qualified-pointer, array-pointer, function-pointer and struct
   associations and 'default:' anywhere in the list; the controlling
   expression is never evaluated; the selection is a primary expression
   (called, added to). Also _Static_assert at file, block and member
   level, and a _Noreturn function. */
#include <stdio.h>
#include <stdlib.h>

#define TYPE_NAME(x) _Generic((x),                                             \
    _Bool: "bool", char: "char", unsigned char: "uchar", short: "short",       \
    unsigned short: "ushort", int: "int", unsigned: "uint", long: "long",      \
    unsigned long: "ulong", long long: "llong", unsigned long long: "ullong",  \
    char *: "char*", const char *: "const char*", int *: "int*",             \
    const int *: "const int*", void *: "void*", int (*)[3]: "int(*)[3]",      \
    int (*)(int): "int(*)(int)", struct P: "struct P", default: "other")

struct P {
    int x;
    _Static_assert(sizeof(int) == 4, "int has 32 bits");
    int y;
};
_Static_assert(sizeof(struct P) == 2 * sizeof(int), "two members, no padding");

enum E { A, B };

_Noreturn static void stop(int code);

static int twice(int v) { return 2 * v; }
static int negate(int v) { return -v; }

int main(void)
{
    char c = 'a';
    const int ci = 3;
    volatile short vs = 1;
    int a[3], m[2][3];
    const char *cs = "x";
    unsigned char uc = 1;
    _Bool b = 1;
    struct P p = { 1, 2 };
    long l = 0;
    unsigned long long ull = 0;
    int *ip = a;
    int calls = 0;

    printf("%s %s %s %s %s\n", TYPE_NAME(c), TYPE_NAME(ci), TYPE_NAME(vs), TYPE_NAME(a),
           TYPE_NAME(m));
    printf("%s %s %s %s %s\n", TYPE_NAME(cs), TYPE_NAME("lit"), TYPE_NAME(uc), TYPE_NAME(b),
           TYPE_NAME(p));
    printf("%s %s %s %s\n", TYPE_NAME(l), TYPE_NAME(ull), TYPE_NAME(A), TYPE_NAME(ip));
    printf("%s %s %s %s\n", TYPE_NAME(twice), TYPE_NAME(c + 1), TYPE_NAME('a'), TYPE_NAME(1u));
    printf("%s %s %s %s\n", TYPE_NAME((void *)0), TYPE_NAME(&ci), TYPE_NAME(p.x),
           TYPE_NAME(&p));
    printf("%d %d\n", _Generic(calls++, int: 10, default: 20), calls);
    printf("%d %d\n", _Generic(c, default: negate, char: twice)(21),
           _Generic(ci, default: negate, long: twice)(21));
    printf("%d\n", _Generic(1L, long: 5, int: 6) + 1);
    {
        _Static_assert(_Generic(B, int: 1, default: 0), "an enumeration constant is an int");
        int after = 4;
        printf("%d\n", after);
    }
    stop(0);
}

_Noreturn static void stop(int code)
{
    exit(code);
}
