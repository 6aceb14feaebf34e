/* Declaration shapes of everyday C around typedef names: function and
   function-pointer typedefs, a self-referencing struct through its
   typedef, typedefs of const structs and of pointers to pointers, nested
   designated initializers of typedef'd aggregates, typedef names in for
   headers, old-style parameters, casts to enum typedefs, a block-scope
   typedef that hides a file-scope one, objects named like typedefs, and
   compound literals followed by member access and subscripts, also as
   operands of sizeof. */
#include <stdio.h>
#define COUNT(...) (sizeof (int[]){ __VA_ARGS__ } / sizeof(int))
typedef struct { int v; } X;
typedef int (*cmp_fn)(const void *, const void *);
typedef int binop(int, int);
typedef struct S S;
struct S { S *next; int n; binop *op; };
typedef enum color { RED, GREEN, BLUE, } color;
typedef const X CX;
typedef X *XP, **XPP;
typedef struct { X items[3]; int count; } Bag;
extern X ext_pool[];
X ext_pool[2] = { { 4 }, { 5 } };
static int add(int a, int b) { return a + b; }
static int cmp_x(const void *a, const void *b) { return ((const X *)a)->v - ((const X *)b)->v; }
int old_style(a, b) X a; XP b; { return a.v * b->v; }
static X getx(XP p) { return *p; }
int main(void) {
  X arr[3] = { { 3 }, { 1 }, { 2 } };
  cmp_fn f = cmp_x;
  S s1 = { 0, 7, add }, s0 = { &s1, 1, add };
  CX cx = { 9 };
  const X *pc = &cx;
  X const *pc2 = &cx;
  XP xp = &arr[0];
  XPP xpp = &xp;
  Bag bag = { .items = { [2] = { 8 }, [0].v = 6 }, .count = 2 };
  color c = (color)2;
  enum color c2 = GREEN;
  int total = 0, i;
  printf("%d %d\n", f(&arr[0], &arr[1]), s0.next->op(s0.n, s0.next->n));
  printf("%d %d %d\n", pc->v, pc2->v, (*xpp)->v);
  printf("%d %d %d\n", bag.items[0].v, bag.items[1].v, bag.items[2].v + bag.count);
  printf("%d %d %d\n", c, c2, (int)sizeof(Bag));
  for (X *p = arr; p < arr + 3; p++) total += p->v;
  for (X q = { 10 }; q.v < 13; q.v++) total += q.v;
  printf("%d\n", total);
  total = 0;
  arr[0].v = 1;
  total = (X){ 11 }.v + ((X[]){ { 1 }, { 2 } })[1].v;
  printf("%d %d %d\n", total, old_style(arr[1], &arr[2]), getx(&ext_pool[1]).v);
  {
    typedef char X;
    X small = 'a';
    printf("%d %d\n", (int)sizeof(X), small);
  }
  {
    int T = 5, color = 2;
    printf("%d\n", (T) + color);
  }
  i = 0;
  X late = { i + 40 };
  printf("%d %d\n", late.v, (int)sizeof(X));
  printf("%d %d %d %d\n", (int)sizeof (X){ 1 }, (int)(sizeof (int[]){ 1, 2, 3 } / sizeof(int)),
         (int)sizeof (Bag){ .count = 1 }.count, (int)COUNT(4, 5, 6, 7));
  return 0;
}
