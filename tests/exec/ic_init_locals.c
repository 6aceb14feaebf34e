/* Automatic initializers: scalars, arrays and structs from constant lists
   (element by element and copied from a constant object), strings into
   local char arrays, computed elements, bit-fields, unions, struct values,
   compound literals and static locals. */
// variant dsplocal: -dsplocal | -dsp
int printf(const char *format, ...);

// Builds local objects from many forms of initializer and prints what they hold. main runs one
// function per group, passing small run-time values so that some elements cannot be constants.
// Members and elements without an initializer must print as 0. main returns 0 whatever the values
// are, so a wrong one shows only in the printed text.
struct point { int x, y; };
struct flags { unsigned a : 3; unsigned b : 5; int c : 6; unsigned d : 18; };
struct mixed { char tag; short s; int v[3]; struct point p; };
union number { int i; char c[4]; };

static int seven(void) { return 7; }
static struct point make_point(int x, int y) { struct point p = {x, y}; return p; }

static void scalars(int n)
{
    int a = 5, b = a + n;
    char c = 'x';
    short s = -300;
    unsigned u = 0xfffffff0u;
    long long big = 0x123456789LL;
    int *p = &a;
    const char *str = "text";
    printf("%d %d %c %d %u %d %d %s\n", a, b, c, s, u, (int)(big >> 4), *p, str);
}

static void arrays(int n)
{
    int small[1] = {n};
    int some[5] = {1, 2};
    // After [10] the list carries on at the next index, so 11 lands in many[11]; the elements not
    // named are 0.
    int many[12] = {[3] = 30, [10] = 100, 11};
    int computed[4] = {n, n * 2, seven(), n - 1};
    int partial[10] = {n};
    char grid[2][3] = {{1, 2}, {4}};
    int i, sum = 0;
    // Packs the elements into decimal digits: {1, 2, 0, 0, 0} gives 12000, so a nonzero rest would
    // show.
    for (i = 0; i < 5; i++) sum = sum * 10 + some[i];
    printf("%d %d |", small[0], sum);
    for (i = 0; i < 12; i++) printf(" %d", many[i]);
    printf(" |");
    for (i = 0; i < 4; i++) printf(" %d", computed[i]);
    printf(" |");
    for (i = 0; i < 10; i++) printf(" %d", partial[i]);
    printf(" | %d %d %d %d %d %d\n", grid[0][0], grid[0][1], grid[0][2], grid[1][0], grid[1][1],
           grid[1][2]);
}

static void strings(void)
{
    char exact[] = "abc";
    char roomy[16] = "hello";
    // Exactly filled, with no terminator, so it must be printed character by character and not
    // with %s.
    char nonul[3] = "xyz";
    // The two elements left over are zero, which ends the string and lets %s print it.
    char word[6] = {'w', 'o', 'r', 'd'};
    int i, z = 0;
    // Counts nonzero bytes from the terminator of "hello" to the end of the array; z must stay 0.
    for (i = 5; i < 16; i++) z += roomy[i] != 0;
    printf("%s %d %s %d %c%c%c %s %d\n", exact, (int)sizeof exact, roomy, z, nonul[0], nonul[1],
           nonul[2], word, word[5]);
}

static void structs(int n)
{
    struct point p = {n};
    struct point q = p;
    struct point r = make_point(n + 1, n + 2);
    struct mixed m = {'m', -2, {1, 2, 3}, {4, 5}};
    // Only v[0] and p.y get n; v[1], v[2] and p.x are zero.
    struct mixed k = {'k', 9, {n}, {.y = n}};
    struct flags f = {5, 17, -3, 70000};
    // With n = 4 the fields get 4, 24, -4 and 1, each within its width. A larger n could stop
    // fitting: a holds at most 7 and c at most 31.
    struct flags g = {n, n + 20, -n, 1};
    union number u = {0x41424344}; /* big-endian: reads A B C D */
    union number w = {n};
    printf("%d %d %d %d %d %d\n", p.x, p.y, q.x, q.y, r.x, r.y);
    printf("%c %d %d %d %d %d %d\n", m.tag, m.s, m.v[0], m.v[1], m.v[2], m.p.x, m.p.y);
    printf("%c %d %d %d %d %d %d\n", k.tag, k.s, k.v[0], k.v[1], k.v[2], k.p.x, k.p.y);
    printf("%u %u %d %u / %u %u %d %u\n", f.a, f.b, f.c, f.d, g.a, g.b, g.c, g.d);
    printf("%c%c%c%c %d\n", u.c[0], u.c[1], u.c[2], u.c[3], w.i);
}

static void in_loop(void)
{
    int i;
    for (i = 0; i < 3; i++) {
        // The initializer runs on every pass, so a[2] to a[4] print 0 each time. a[5] and p.y are
        // assigned afterwards and print 9 and 8.
        int a[6] = {i, i + 1};
        struct point p = {i};
        a[5] = 9;
        p.y = 8;
        printf("%d %d %d %d %d %d / %d %d\n", a[0], a[1], a[2], a[3], a[4], a[5], p.x, p.y);
    }
}

static int *literals(int n)
{
    int *p = (int[]){n, n + 1, n + 2};
    struct point *q = &(struct point){n * 10, 3};
    int i, s = 0;
    for (i = 0; i < 3; i++) {
        // The literal is set up again on each pass, so the 50 stored below must not reach the next
        // sum. s ends as 0 + 1 + 2 = 3.
        int *r = (int[3]){i};
        s += r[0] + r[1] + r[2];
        r[1] = 50;
    }
    printf("%d %d %d %d %d %d\n", p[0], p[1], p[2], q->x, q->y, s);
    return (int *)(const int[]){4, 5, 6};
}

static int counter(void)
{
    static int calls;
    static int base = 100;
    // A static pointer needs an address constant, which the address of another static local is.
    static int *where = &base;
    calls++;
    return *where + calls;
}

int main(void)
{
    int *c;
    scalars(3);
    arrays(6);
    strings();
    structs(4);
    in_loop();
    c = literals(2);
    printf("%d %d %d\n", c[0], c[1], c[2]);
    // The first result is dropped, but calls keeps its count, so the next call prints 102.
    counter();
    printf("%d\n", counter());
    return 0;
}
