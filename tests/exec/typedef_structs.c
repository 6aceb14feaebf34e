/* Typedef names for struct, union and enum types in every place a type
   name may stand: file and block declarations, arrays of them, pointers
   to them, typedefs of typedefs, parameters and results, members, casts,
   sizeof and compound literals; a typedef of a tag that is completed
   later; block-scope typedefs of anonymous structs; an inner scope that
   reuses a typedef name for an object. Also a static struct object with a
   member list, whose storage class the member list must not overwrite.
   Only values are printed, never layouts that depend on byte order. */
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <stddef.h>

typedef struct { int v; } X;
X pool[4];
typedef struct pt { int x, y; } Point, *PointPtr, PointPair[2];
typedef enum { RED, GREEN = 5, BLUE } color;
typedef union { int i; unsigned char b; } U;
typedef struct tree tree;        /* the tag is completed below */
typedef struct later later_t;
struct tree { int key; tree *l, *r; };
struct later { int a, b; };
typedef struct list_s { int v; struct list_s *next; } list_t;
typedef X Y;                     /* a typedef of a typedef */
typedef Y *YP;
struct holder { X inner; color c; U u; Point pts[2]; later_t *lp; };
static struct { int hits; const char *name; } stats = { 0, "stats" };
static union { int whole; char part; } shared;

static char heap[2048];
static int heap_used;
static void *alloc(int n)
{
    void *p = heap + heap_used;
    heap_used += (n + 7) & ~7;
    return p;
}

static int counter(void)
{
    static struct { int n; } st; /* keeps its value between calls */
    return ++st.n;
}

static X make(int v)
{
    X x;
    x.v = v;
    return x;
}

static int sum(const X *xs, int n)
{
    int s = 0, i;
    for (i = 0; i < n; i++) s += xs[i].v;
    return s;
}

static tree *insert(tree *t, int k)
{
    if (!t) {
        t = alloc(sizeof(tree));
        t->key = k;
        t->l = t->r = NULL;
        return t;
    }
    if (k < t->key)
        t->l = insert(t->l, k);
    else
        t->r = insert(t->r, k);
    return t;
}

static void walk(tree *t)
{
    if (!t) return;
    walk(t->l);
    printf("%d ", t->key);
    walk(t->r);
}

static int dist(Point a, PointPtr b)
{
    return (a.x - b->x) * (a.x - b->x) + (a.y - b->y) * (a.y - b->y);
}

static color next_color(color c) { return c == RED ? GREEN : c == GREEN ? BLUE : RED; }

static int through_void(void *p) { return ((YP)p)->v + ((X *)p)->v; }

int main(void)
{
    int i;
    tree *root = NULL;
    list_t *head = NULL, *p;
    PointPair pp = { { 1, 2 }, { 4, 6 } };
    struct holder h;
    later_t l = { 7, 8 };
    color c = BLUE;
    Y y = { 21 };

    for (i = 0; i < 4; i++) pool[i] = make(i * 10);
    printf("%d %d %d\n", sum(pool, 4), (int)sizeof(X), (int)sizeof pool);
    printf("%d %d %d\n", dist(pp[0], &pp[1]), (int)sizeof(PointPair), (int)sizeof(PointPtr));
    printf("%d %d %d %d\n", c, (int)sizeof(color), (color)1 == (color)GREEN, next_color(c));
    h.inner = make(5);
    h.c = GREEN;
    h.u.i = 65;
    h.pts[1] = pp[0];
    h.lp = &l;
    printf("%d %d %d %d %d\n", h.inner.v, h.c, h.u.i, h.pts[1].y, h.lp->a + h.lp->b);
    printf("%d %d\n", y.v, through_void(&y));
    stats.hits += 2;
    shared.whole = 1000;
    printf("%s %d %d\n", stats.name, stats.hits, shared.whole);
    i = counter();
    i = counter() * 10 + i;
    printf("%d\n", i);

    for (i = 0; i < 5; i++) root = insert(root, (i * 7) % 5);
    walk(root);
    printf("\n");
    for (i = 0; i < 3; i++) {
        p = alloc(sizeof *p);
        p->v = i;
        p->next = head;
        head = p;
    }
    for (p = head; p; p = p->next) printf("%d,", p->v);
    printf("\n");

    {
        typedef struct { char c; int n; } L;
        typedef L *LP;
        typedef L LA[3];
        L q = { 1, 2 };
        LP lp = &q;
        LA la;
        la[2] = q;
        printf("%d %d %d %d\n", lp->n, (int)sizeof(L), (int)sizeof(LP), la[2].n + (int)sizeof(LA));
        {
            int X = 3, Point = 4;
            printf("%d %d\n", X + Point, (int)sizeof(X));
        }
        {
            X X = { 8 };
            printf("%d\n", X.v);
        }
        printf("%d\n", (int)sizeof(X)); /* the typedef again */
    }
    {
        X x = (X){ 11 };
        Point *q = &(Point){ 3, 4 };
        void *vp = &pool[2];
        printf("%d %d %d %d\n", x.v, ((X *)vp)->v, q->x * q->y, (int)sizeof(struct pt));
        printf("%d\n", ((Point){ 5, 6 }).y + (int)(color)2);
    }
    return 0;
}
