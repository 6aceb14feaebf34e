/* _Generic for type-directed helpers: a print macro that picks a function
   by the argument's type, an absolute value for every integer type, a type
   name macro with qualified and pointer types and a default, and
   _Static_assert on the sizes it relies on. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <limits.h>

_Static_assert(sizeof(int) == 4, "int is 32 bits");
_Static_assert(sizeof(long long) == 8, "long long is 64 bits");

static void print_int(int v) { printf("int %d\n", v); }
static void print_uint(unsigned v) { printf("unsigned %u\n", v); }
static void print_long(long v) { printf("long %ld\n", v); }
static void print_llong(long long v) { printf("long long %lld\n", v); }
static void print_char(char v) { printf("char '%c'\n", v); }
static void print_str(const char *v) { printf("string \"%s\"\n", v); }
static void print_other(const void *v) { printf("pointer %s\n", v ? "set" : "null"); }

#define print(x) _Generic((x), \
    int: print_int, unsigned: print_uint, long: print_long, long long: print_llong, \
    char: print_char, char *: print_str, const char *: print_str, \
    default: print_other)(x)

#define absolute(x) _Generic((x), \
    long: labs_, long long: llabs_, default: iabs_)(x)
static int iabs_(int v) { return v < 0 ? -v : v; }
static long labs_(long v) { return v < 0 ? -v : v; }
static long long llabs_(long long v) { return v < 0 ? -v : v; }

#define type_name(x) _Generic((x), \
    _Bool: "_Bool", char: "char", signed char: "signed char", unsigned char: "unsigned char", \
    short: "short", unsigned short: "unsigned short", int: "int", unsigned: "unsigned", \
    long: "long", unsigned long: "unsigned long", long long: "long long", \
    unsigned long long: "unsigned long long", int *: "int *", const int *: "const int *", \
    char *: "char *", default: "something else")

struct thing { int id; };

int main(void)
{
    int i = -5;
    const int ci = 3;
    short s = 2;
    unsigned char uc = 200;
    long l = -70000L;
    long long ll = -5000000000LL;
    char text[] = "hello";
    struct thing t = {1};
    _Static_assert(sizeof t == sizeof(int), "no padding");

    print(i);
    print(42u);
    print(l);
    print(ll);
    print('x');            /* an int constant in C */
    print((char)'y');
    print(text);
    print("literal");
    print(&t);
    print((void *)0);
    printf("%d %ld %lld\n", absolute(i), absolute(l), absolute(ll));
    printf("%s, %s, %s, %s\n", type_name(i), type_name(ci), type_name(s), type_name(uc));
    printf("%s, %s, %s\n", type_name(s + s), type_name(uc + 1u), type_name(ll * 2));
    printf("%s, %s, %s\n", type_name(&i), type_name(&ci), type_name(text));
    printf("%s, %s, %s\n", type_name(t), type_name(1 == 1), type_name((_Bool)1));
    printf("%s, %s\n", type_name(INT_MAX + 0L), type_name(sizeof i));
    return 0;
}
