/* Static and automatic initializers, read back by the running program: a
   table of aggregates with nested structs and arrays, designators out of
   order and nested, bit-fields, char arrays from strings shorter than,
   as long as (with and without the terminator) and longer than nothing
   else can hold, incomplete arrays sized by their initializer, brace
   elision, unions, 64-bit values, addresses of objects and functions,
   zero-filled rests, static locals, and automatic aggregates. */
#define CHECK_64
#include "check.h"

/* Reads back initialized objects member by member, covering both values that were given and rests
   that must be zero. File-scope data is checked first by aggregates, char_arrays and
   scalars_and_addresses; automatic then does the same for locals built from a run-time seed.
   print_table finally prints the two main tables, so their content also appears in the output. The
   expected values in the checks repeat the initializers by hand, so the two have to be changed
   together. */
struct inner { short s; char name[6]; int v[3]; };
struct outer { char tag; struct inner in[2]; long long big; unsigned char last; };
struct bits { unsigned a : 3; signed b : 5; unsigned c : 24; unsigned d : 1; signed e : 12; };
union number { int i; unsigned char bytes[4]; short s; };
struct with_union { int kind; union number n; };
struct strings { char exact[4]; char with_nul[5]; char longer[8]; char one[1]; };

/* Returns 0 for equal strings, otherwise the difference of the first unequal bytes taken as
   unsigned. Both arguments need a terminator. */
static int strcmp_local(const char *a, const char *b)
{
    while (*a && *a == *b)
        a++, b++;
    return (unsigned char)*a - (unsigned char)*b;
}

static int target_array[5] = {10, 20, 30, 40, 50};
static int answer(void) { return 42; }

/* Designators place values by name, not by position: entry 2 is written before entry 1, and its
   in[1] before its tag. Giving in[0] afterwards leaves in[1].v[2] at -9. Whatever is not named,
   such as table[1].tag, is zero. */
static struct outer table[3] = {
    {'a', {{1, "one", {1, 2, 3}}, {-2, "two", {4}}}, 0x1122334455667788LL, 255},
    [2] = {.last = 7, .in[1].v[2] = -9, .tag = 'c', .in[0] = {.name = "zz", .s = 300},
           .big = -2},
    [1].in[0].v = {7, 8},
};

/* Several values sit at the limits of their fields: e has 12 signed bits, -2048 to 2047, and b has
   5, up to 15. In the second entry b and d are not named and must read 0. */
static struct bits bit_table[] = {
    {5, -3, 0xabcdef, 1, -2048},
    {.e = 2047, .a = 7, .c = 1},
    {0, 15, 0xffffff, 0, -1},
};

static char s_short[8] = "abc";          /* rest zero */
static char s_fit[4] = "abcd";            /* no room for the terminator */
static char s_nul[5] = "abcd";
static char s_sized[] = "sized";          /* 6 with the terminator */
static char s_braced[6] = {"brace"};
static char s_empty[3] = "";
static char s_chars[4] = {'x', 'y'};
/* exact and one are filled completely and have no terminator, so they may only be read by index. */
static struct strings strs = {"four", "five", "long", "1"};
static const char *s_ptrs[] = {"p0", "p1", 0};

/* The highest designated index sets the size: [9] makes ten elements, and 3 to 8 are zero. */
static int incomplete[] = {1, 2, 3, [9] = 10};
static int grid[2][3] = {1, 2, 3, 4, 5};  /* braces elided, last zero */
static int scalar_braced = {17};
/* The cast keeps the low 16 bits, so the last element is 0x2345. */
static short negs[] = {-1, -32768, 32767, (short)0x12345};
static unsigned unsigned_max[2] = {0xffffffffu, 0x80000000u};
static long long longs[] = {-1, 0x100000000LL, (long long)0x8000000000000000ULL, 1};
static union number un1 = {0x01020304};
static union number un2 = {.s = -5};
/* The second entry initializes the short member of the nested union, so it must be read back
   through n.s, not n.i. */
static struct with_union wu[2] = {{1, {7}}, {2, .n.s = 9}};
static int *ptr_into = &target_array[2];
static int *ptr_plus = target_array + 4;
static char *ptr_char = (char *)&target_array[1];
static int (*fn_ptr)(void) = answer;
static int (*fn_table[2])(void) = {answer, 0};
static int zeroed[50];
static struct outer zero_struct;

/* calls is initialized once and keeps its value between calls. The label test adds 1, so the
   results run 101, 102 and so on. */
static int counter(void)
{
    static int calls = 100;
    static const char *label = "counter";
    return calls++ + (label[0] == 'c');
}

static void aggregates(void)
{
    EQ(table[0].tag, 'a');
    EQ(table[0].in[0].s, 1);
    EQ(strcmp_local(table[0].in[0].name, "one"), 0);
    EQ(table[0].in[0].v[2], 3);
    EQ(table[0].in[1].s, -2);
    EQ(table[0].in[1].v[0], 4);
    EQ(table[0].in[1].v[1], 0);
    EQ64(table[0].big, 0x1122334455667788LL);
    EQ(table[0].last, 255);
    EQ(table[1].tag, 0);
    EQ(table[1].in[0].v[0], 7);
    EQ(table[1].in[0].v[1], 8);
    EQ(table[1].in[0].v[2], 0);
    EQ64(table[1].big, 0);
    EQ(table[2].tag, 'c');
    EQ(table[2].last, 7);
    EQ(table[2].in[0].s, 300);
    EQ(table[2].in[0].name[1], 'z');
    EQ(table[2].in[0].name[2], 0);
    EQ(table[2].in[1].v[2], -9);
    EQ(table[2].in[1].v[1], 0);
    EQ64(table[2].big, -2);
    /* The array has no written size; its three initializers set it. */
    EQ(sizeof bit_table / sizeof bit_table[0], 3);
    EQ(bit_table[0].a, 5); EQ(bit_table[0].b, -3); EQ(bit_table[0].c, 0xabcdef);
    EQ(bit_table[0].d, 1); EQ(bit_table[0].e, -2048);
    EQ(bit_table[1].a, 7); EQ(bit_table[1].b, 0); EQ(bit_table[1].c, 1);
    EQ(bit_table[1].d, 0); EQ(bit_table[1].e, 2047);
    EQ(bit_table[2].b, 15); EQ(bit_table[2].c, 0xffffff); EQ(bit_table[2].e, -1);
}

static void char_arrays(void)
{
    int i;
    EQ(s_short[0], 'a'); EQ(s_short[2], 'c');
    /* The terminator and all the bytes after it must be zero, not just s_short[3]. */
    for (i = 3; i < 8; i++)
        EQ(s_short[i], 0);
    EQ(s_fit[3], 'd');
    EQ(sizeof s_fit, 4);
    EQ(s_nul[3], 'd'); EQ(s_nul[4], 0);
    EQ(sizeof s_sized, 6);
    EQ(s_sized[4], 'd'); EQ(s_sized[5], 0);
    EQ(s_braced[4], 'e'); EQ(s_braced[5], 0);
    EQ(s_empty[0] | s_empty[1] | s_empty[2], 0);
    EQ(s_chars[1], 'y'); EQ(s_chars[2], 0); EQ(s_chars[3], 0);
    EQ(strs.exact[3], 'r');
    EQ(strs.with_nul[3], 'e'); EQ(strs.with_nul[4], 0);
    EQ(strs.longer[3], 'g'); EQ(strs.longer[4], 0); EQ(strs.longer[7], 0);
    EQ(strs.one[0], '1');
    EQ(s_ptrs[1][1], '1');
    CHECK(s_ptrs[2] == 0);
}

static void scalars_and_addresses(void)
{
    EQ(sizeof incomplete / sizeof incomplete[0], 10);
    EQ(incomplete[2], 3); EQ(incomplete[3], 0); EQ(incomplete[8], 0); EQ(incomplete[9], 10);
    EQ(grid[1][0], 4); EQ(grid[1][1], 5); EQ(grid[1][2], 0); EQ(grid[0][2], 3);
    EQ(scalar_braced, 17);
    EQ(negs[0], -1); EQ(negs[1], -32768); EQ(negs[2], 32767); EQ(negs[3], 0x2345);
    EQ(unsigned_max[0], 0xffffffffu); EQ(unsigned_max[1], 0x80000000u);
    EQ64(longs[0], -1); EQ64(longs[1], 0x100000000LL);
    EQ64(longs[2], 0x8000000000000000ULL); EQ64(longs[3], 1);
    EQ(un1.i, 0x01020304);
    EQ(un2.s, -5);
    EQ(wu[0].n.i, 7);
    EQ(wu[1].kind, 2); EQ(wu[1].n.s, 9);
    EQ(*ptr_into, 30);
    EQ(ptr_into - target_array, 2);
    EQ(*ptr_plus, 50);
    /* ptr_char was taken from element 1, which is 4 bytes into the array with a 4-byte int. */
    CHECK(ptr_char == (char *)target_array + 4);
    EQ(fn_ptr(), 42);
    EQ(fn_table[0](), 42);
    CHECK(fn_table[1] == 0);
    {
        int i, any = 0;
        /* ORs all the elements together, so a single nonzero one makes any nonzero. */
        for (i = 0; i < 50; i++)
            any |= zeroed[i];
        EQ(any, 0);
        EQ(zero_struct.in[1].v[2] | zero_struct.tag | (int)zero_struct.big, 0);
    }
    /* These two calls rely on order and on nothing having called counter before. */
    EQ(counter(), 101);
    EQ(counter(), 102);
}

/* seed must stay within -15 to 16, because b.b holds -seed in 5 signed bits and is compared with
   the full value. */
static void automatic(int seed)
{
    struct inner a = {(short)seed, "auto", {seed, seed * 2}};
    int v[6] = {seed, [4] = seed + 4};
    char s[8] = "hi";
    /* For 13 the fields are 5, -13, 208, 1 and -1987. For -6 the shifted value is cut to 24 bits,
       0xffffa0, which is why the check on b.c masks its expected value. */
    struct bits b = {seed & 7, -seed, (unsigned)seed << 4, 1, seed - 2000};
    /* After the designated in[1] the list returns to the outer struct, so seed goes to big and 1
       to last. in[0] gets nothing and must be zero, though it lives in automatic storage. */
    struct outer o = {'o', {[1] = {.v = {seed}}}, seed, 1};
    long long ll = seed * 3LL;
    union number n = {seed};

    EQ(a.s, seed);
    EQ(a.name[3], 'o'); EQ(a.name[4], 0); EQ(a.name[5], 0);
    EQ(a.v[1], seed * 2); EQ(a.v[2], 0);
    EQ(v[0], seed); EQ(v[1] | v[2] | v[3] | v[5], 0); EQ(v[4], seed + 4);
    EQ(s[1], 'i'); EQ(s[2] | s[7], 0);
    EQ(b.a, seed & 7); EQ(b.b, -seed); EQ(b.c, ((unsigned)seed << 4) & 0xffffff); EQ(b.d, 1); EQ(b.e, seed - 2000);
    EQ(o.tag, 'o'); EQ(o.in[1].v[0], seed); EQ(o.in[0].v[0], 0); EQ(o.in[0].name[0], 0);
    EQ64(o.big, seed); EQ(o.last, 1);
    EQ64(ll, seed * 3);
    EQ(n.i, seed);
}

static void print_table(void)
{
    int i, j;
    for (i = 0; i < 3; i++) {
        /* Entry 1 has a zero tag, which is printed as '-' to keep a null character out of the
           output. */
        printf("table[%d]: %c %d", i, table[i].tag ? table[i].tag : '-', table[i].last);
        for (j = 0; j < 2; j++)
            printf(" {%d '%s' %d %d %d}", table[i].in[j].s, table[i].in[j].name,
                   table[i].in[j].v[0], table[i].in[j].v[1], table[i].in[j].v[2]);
        printf(" %llx\n", (unsigned long long)table[i].big);
    }
    for (i = 0; i < 3; i++)
        printf("bits[%d]: %u %d %x %u %d\n", i, bit_table[i].a, bit_table[i].b, bit_table[i].c,
               bit_table[i].d, bit_table[i].e);
}

int main(void)
{
    aggregates();
    char_arrays();
    scalars_and_addresses();
    automatic(13);
    /* A negative seed tests sign extension into the 64-bit members and the unsigned bit-fields. */
    automatic(-6);
    print_table();
    return done("init");
}
