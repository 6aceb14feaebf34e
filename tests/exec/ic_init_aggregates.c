/* Automatic aggregates: nested structs with strings and bit-fields, computed
   members among constant ones (copied from a constant object, then
   patched), zeroed objects, arrays of structs with designators, unions,
   volatile and const locals, pointer tables, and struct compound literals
   passed by value; re-initialized on every pass of a loop. */
// variant dsplocal: -dsplocal | -dsp
#include <stdio.h>
struct pair { int a; char b; };
struct inner { short s; char name[6]; };
struct outer { int id; struct inner in[2]; struct pair p; unsigned f1 : 3, f2 : 9; long long big; };
union u { struct pair p; long long ll; char c[8]; };
static int twice(int x) { return 2 * x; }
static struct pair mk(int a) { struct pair p = {a, (char)(a + 1)}; return p; }
static int use_pair(struct pair p) { return p.a * 10 + p.b; }
int main(void)
{
    int n = 3, m = n + 1;
    struct pair pp = mk(n);
    struct outer o = {1, {{2, "ab"}, {twice(n), "cdefg"}}, {pp.a, pp.b}, n, twice(m), 0x100000000LL * n};
    struct outer z = {0};
    struct pair arr[3] = {{n, 'a'}, {m, 5}, [2] = {.b = 'z'}};
    union u un = {.ll = -2};
    union u uc = {.c = {1, 2, 3}};
    volatile int vol = twice(5);
    const char cs[] = "const";
    const char *ptrs[] = {cs, "lit", cs + 2};
    long long l2 = m * 1000000LL;
    int i, s = 0, *ip = &n, **ipp = &ip;
    printf("%d %d %s %d %s %d %d %u %u %lld\n", o.id, o.in[0].s, o.in[0].name, o.in[1].s,
           o.in[1].name, o.p.a, o.p.b, o.f1, o.f2, o.big);
    for (i = 0; i < (int)sizeof z; i++) s += ((unsigned char *)&z)[i] != 0;
    printf("%d | %d %d %d %d %d %d\n", s, arr[0].a, arr[0].b, arr[1].a, arr[1].b, arr[2].a, arr[2].b);
    printf("%d %d %d %d %d %d\n", (int)(un.ll >> 32), (int)un.ll, uc.c[0], uc.c[2], uc.c[3], uc.c[7]);
    printf("%d %s %s %s %s %lld %d\n", vol, cs, ptrs[0], ptrs[1], ptrs[2], l2, **ipp);
    printf("%d %d\n", use_pair((struct pair){n, 'c'}), use_pair(mk(1)));
    for (i = 0; i < 3; i++) {
        struct outer t = {i, {{i}}, {twice(i)}};
        char buf[10] = "12";
        buf[2] = (char)('a' + i);
        printf("%d %d %d %d %s %d\n", t.id, t.in[0].s, t.in[1].s, t.p.a, buf, buf[9]);
    }
    return 0;
}
