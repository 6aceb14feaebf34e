/* Object-oriented C: a base struct embedded as the first member, a table
   of operations per class, container_of by offsetof to get from an
   embedded list link back to its object, static inline helpers, and
   objects built by constructor functions that return structs. Areas are
   integer (scaled by 100) so the host agrees exactly. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <stddef.h>
#include <stdbool.h>

// Computes areas and perimeters of mixed shapes through one list, then scales them by 3/2 and
// reports again. The make_ functions tie an object to its ops table and give it an id; push
// threads the link inside the object onto the list, so the struct must already be at its final
// address and must outlive the list. report and the scaling loop get from a link to its struct
// shape with container_of, and the ops functions go on to the full type.
#define container_of(ptr, type, member) ((type *)((char *)(ptr) - offsetof(type, member)))

struct link { struct link *next; };

struct shape;
struct shape_ops {
    const char *name;
    long (*area100)(const struct shape *);
    long (*perimeter100)(const struct shape *);
    void (*scale)(struct shape *, int num, int den);
};

struct shape {
    const struct shape_ops *ops;
    int id;
    struct link link;
};

// base must stay first: the ops functions cast a struct shape pointer straight to these types.
struct rect { struct shape base; int w, h; };
struct circle { struct shape base; int r; };
struct tri { struct shape base; int a, b, c; bool right; };

// Counts up to the floor of the root, so the time grows with the result: 360000 takes 600 steps. A
// v of 0 or less gives 0.
static inline int isqrt(long v)
{
    long r = 0;
    while ((r + 1) * (r + 1) <= v)
        r++;
    return (int)r;
}

static long rect_area(const struct shape *s) { const struct rect *r = (const struct rect *)s; return 100L * r->w * r->h; }
static long rect_perim(const struct shape *s) { const struct rect *r = (const struct rect *)s; return 200L * (r->w + r->h); }
// Multiplying first keeps the fraction until the end: 3 * 3 / 2 is 4, whereas 3 / 2 taken first
// would be 1 and change nothing.
static void rect_scale(struct shape *s, int n, int d) { struct rect *r = (struct rect *)s; r->w = r->w * n / d; r->h = r->h * n / d; }

static long circle_area(const struct shape *s) { const struct circle *c = (const struct circle *)s; return 314L * c->r * c->r; }
static long circle_perim(const struct shape *s) { const struct circle *c = (const struct circle *)s; return 628L * c->r; }
static void circle_scale(struct shape *s, int n, int d) { struct circle *c = (struct circle *)s; c->r = c->r * n / d; }

/* Heron's formula, in integers: 100 * sqrt(p(p-a)(p-b)(p-c)) with doubled sides. */
static long tri_area(const struct shape *s)
{
    const struct tri *t = container_of(s, struct tri, base);
    long a = t->a, b = t->b, c = t->c;
    long sq = (a + b + c) * (-a + b + c) * (a - b + c) * (a + b - c);   /* 16 * area^2 */
    // Since 100 * area is 25 * sqrt(sq), 625 goes under the root: sides 3, 4, 5 give sq = 12 * 6 *
    // 4 * 2 = 576, then 360000, whose root is 600, printed as 6.00.
    return isqrt(sq * 625);                                              /* 100 * area */
}
static long tri_perim(const struct shape *s) { const struct tri *t = (const struct tri *)s; return 100L * (t->a + t->b + t->c); }
static void tri_scale(struct shape *s, int n, int d)
{
    struct tri *t = (struct tri *)s;
    t->a = t->a * n / d; t->b = t->b * n / d; t->c = t->c * n / d;
}

static const struct shape_ops rect_ops = {"rect", rect_area, rect_perim, rect_scale};
static const struct shape_ops circle_ops = {"circle", circle_area, circle_perim, circle_scale};
static const struct shape_ops tri_ops = {.name = "triangle", .area100 = tri_area, .perimeter100 = tri_perim, .scale = tri_scale};

static int next_id = 1;
static struct rect make_rect(int w, int h) { return (struct rect){{&rect_ops, next_id++, {NULL}}, w, h}; }
static struct circle make_circle(int r) { return (struct circle){{&circle_ops, next_id++, {NULL}}, r}; }
static struct tri make_tri(int a, int b, int c)
{
    // Only c is tried as the longest side, so 5, 3, 4 would not count as right. The flag describes
    // the sides as built; tri_scale leaves it alone.
    struct tri t = {{&tri_ops, next_id++, {NULL}}, a, b, c, a * a + b * b == c * c};
    return t;
}

// Adds at the front, so the last shape pushed, t2, is reported first.
static void push(struct link **head, struct shape *s) { s->link.next = *head; *head = &s->link; }

static void report(struct link *head)
{
    long total = 0;
    struct link *l;
    for (l = head; l; l = l->next) {
        const struct shape *s = container_of(l, struct shape, link);
        long a = s->ops->area100(s);
        printf("#%d %-8s area %7ld.%02ld perimeter %5ld.%02ld\n", s->id, s->ops->name, a / 100, a % 100,
               s->ops->perimeter100(s) / 100, s->ops->perimeter100(s) % 100);
        total += a;
    }
    printf("total area %ld.%02ld\n", total / 100, total % 100);
}

int main(void)
{
    struct rect r1 = make_rect(3, 4), r2 = make_rect(10, 1);
    struct circle c1 = make_circle(2);
    struct tri t1 = make_tri(3, 4, 5), t2 = make_tri(5, 5, 6);
    struct link *head = NULL, *l;

    push(&head, &r1.base);
    push(&head, &c1.base);
    push(&head, &t1.base);
    push(&head, &r2.base);
    push(&head, &t2.base);
    report(head);
    for (l = head; l; l = l->next) {
        struct shape *s = container_of(l, struct shape, link);
        s->ops->scale(s, 3, 2);
    }
    report(head);
    printf("right triangles: %d %d; offsets %u %u\n", t1.right, t2.right,
           (unsigned)offsetof(struct shape, link), (unsigned)offsetof(struct tri, right));
    return 0;
}
