/* Structs and unions: member access through values and pointers, copy by
   assignment (small, odd-sized and large blocks), passing and returning by
   value, nested members, arrays of structs, self-referential lists, and
   unions whose members are written and read back as the same member. */
// variant dsplocal: -dsplocal | -dsp
#include "check.h"

struct point { int x, y; };
struct odd { char a, b, c; };               /* 3 bytes, no padding */
// Alignment puts s at offset 2, i at 4 and d at 8, and tail padding brings the size to 12, which
// values_and_copies checks.
struct mixed { char c; short s; int i; char d; };
struct big { int v[20]; char tag; };
struct nest { struct point p[2]; struct odd o; long l; };
struct node { int value; struct node *next; };
union word { int i; unsigned u; short s; char c; struct point *p; };

static struct point make_point(int x, int y)
{
    struct point p;
    p.x = x;
    p.y = y;
    return p;
}

static struct point add_points(struct point a, struct point b)
{
    a.x += b.x;        /* changes the callee's copy only */
    a.y += b.y;
    return a;
}

static struct odd bump_odd(struct odd o)
{
    o.a++;
    o.b++;
    o.c++;
    return o;
}

static struct big fill_big(int base)
{
    struct big b;
    int i;
    for (i = 0; i < 20; i++)
        b.v[i] = base + i;
    b.tag = 'B';
    return b;
}

static int sum_big(struct big b)
{
    int i, s = 0;
    for (i = 0; i < 20; i++)
        s += b.v[i];
    // Written after the sum, so the result is unaffected; the caller later checks that its own
    // v[0] is still 100.
    b.v[0] = -1;
    return s + b.tag;
}

static struct mixed mixed_of(int n)
{
    struct mixed m;
    m.c = (char)n;
    m.s = (short)(n * 100);
    m.i = n * 100000;
    m.d = (char)-n;
    return m;
}

// The walk ends at a null next, so an empty list gives 0 and a cyclic one would never end.
static int list_sum(const struct node *n)
{
    int s = 0;
    for (; n; n = n->next)
        s += n->value;
    return s;
}

static void values_and_copies(void)
{
    struct point a = make_point(3, 4), b, c;
    struct odd o = {1, 2, 3}, o2;
    struct big g, h;
    struct mixed m;

    b = a;
    b.x = 10;
    EQ(a.x, 3);
    EQ(b.x, 10);
    c = add_points(a, b);
    EQ(c.x, 13);
    EQ(c.y, 8);
    EQ(a.x, 3);
    // Both arguments are call results passed straight on, and y is read from the returned struct
    // without a named object: 2 + 40.
    EQ(add_points(make_point(1, 2), make_point(30, 40)).y, 42);
    o2 = bump_odd(o);
    EQ(o.a + o.b + o.c, 6);
    EQ(o2.a * 100 + o2.b * 10 + o2.c, 234);
    o = o2;
    EQ(o.c, 4);
    g = fill_big(100);
    h = g;
    // g changes after the copy, so h must still hold 100 + 19 = 119 in its last element.
    g.v[19] = 0;
    EQ(h.v[19], 119);
    EQ(h.tag, 'B');
    EQ(sum_big(h), 2190 + 'B');
    EQ(h.v[0], 100);
    m = mixed_of(-7);
    // Holds only where plain char is signed; an unsigned one would read back 249.
    EQ(m.c, -7);
    EQ(m.s, -700);
    EQ(m.i, -700000);
    EQ(m.d, 7);
    EQ(mixed_of(5).s, 500);
    EQ(sizeof(struct odd), 3);
    EQ(sizeof(struct mixed), 12);
    EQ(sizeof(struct big), 84);
}

static void nested_and_arrays(void)
{
    struct nest n, *pn = &n;
    struct point ps[5];
    struct point *pp = ps;
    int i;

    n.p[0] = make_point(1, 2);
    n.p[1] = make_point(3, 4);
    n.o.a = 'x';
    n.o.b = 'y';
    n.o.c = 'z';
    n.l = 123456789L;
    EQ(pn->p[1].y, 4);
    EQ((*pn).o.b, 'y');
    EQ(pn->l, 123456789L);
    pn->p[0].x += 100;
    EQ(n.p[0].x, 101);
    for (i = 0; i < 5; i++)
        ps[i] = make_point(i, i * i);
    EQ(ps[4].y, 16);
    EQ((pp + 3)->y, 9);
    // pp now points at ps[2], so pp[-1] is ps[1] and the distance to ps[4] is 2 elements, not
    // bytes.
    pp += 2;
    EQ(pp->x, 2);
    EQ(pp[-1].y, 1);
    EQ(&ps[4] - pp, 2);
    ps[0] = ps[4];
    EQ(ps[0].y, 16);
    {
        // The array inside the struct is copied too, so clearing copy.p[1].x leaves n.p[1].x at 3.
        struct nest copy = n;
        copy.p[1].x = 0;
        EQ(n.p[1].x, 3);
        EQ(copy.o.c, 'z');
        EQ(copy.l, 123456789L);
    }
}

static void lists(void)
{
    // Declared last node first, so each next can take the address of a node already in scope.
    struct node n3 = {3, 0}, n2 = {2, &n3}, n1 = {1, &n2};
    struct node *p = &n1;
    EQ(list_sum(&n1), 6);
    EQ(p->next->next->value, 3);
    p->next->value = 20;
    EQ(list_sum(p), 24);
    EQ(list_sum(0), 0);
}

static void unions(void)
{
    union word w;
    struct point pt = {7, 8};

    w.i = -5;
    EQ(w.i, -5);
    w.u = 0xdeadbeefu;
    EQ(w.u, 0xdeadbeefu);
    w.s = -2;
    EQ(w.s, -2);
    w.c = 'q';
    EQ(w.c, 'q');
    w.p = &pt;
    EQ(w.p->y, 8);
    // The pointer member must fit too, so this holds only with pointers of at most 4 bytes.
    EQ(sizeof w, 4);
    {
        union word v = w;      /* copies the whole union */
        EQ(v.p->x, 7);
    }
}

int main(void)
{
    values_and_copies();
    nested_and_arrays();
    lists();
    unions();
    return done("structs");
}
