/* The address of a compound literal outside any function is an address
   constant: the literal is an anonymous static object, writable, and
   keeps what is stored into it. Scalars, structs, arrays (also with an
   offset into them), a char array from a string, literals inside the
   initializer of an array and of a struct; and one inside a function,
   which is made afresh each time it is evaluated. */
// variant gpulocal: -gpulocal
#include <stdio.h>

struct P { int x, y; };
struct Node { int v; struct Node *next; };

int *gp = &(int){ 7 };
struct P *pp = &(struct P){ 1, 2 };
int *arr = (int[]){ 10, 20, 30 };
int *mid = (int[]){ 1, 2, 3, 4 } + 2;
const char *s = (const char[]){ "hi" };
struct P *list[] = { &(struct P){ 3, 4 }, &(struct P){ 5, 6 } };
struct Node *chain = &(struct Node){ 1, &(struct Node){ 2, &(struct Node){ 3, 0 } } };
static struct { const char *name; int *count; } entry = { "entry", &(int){ 40 } };
int *elem = &((int[]){ 100, 200, 300 })[1];

static int fresh(int add)
{
    int *p = &(int){ 5 };
    *p += add;
    return *p;
}

int main(void)
{
    struct Node *n;
    int total = 0;
    *gp += 1;
    *gp += 1;
    pp->y *= 10;
    arr[1]++;
    printf("%d %d %d %d %d %d\n", *gp, pp->x, pp->y, arr[0], arr[1], arr[2]);
    printf("%d %d %s %d %d\n", mid[0], mid[-1], s, list[0]->x + list[0]->y, list[1]->y);
    for (n = chain; n; n = n->next) total = total * 10 + n->v;
    printf("%d %s %d %d\n", total, entry.name, ++*entry.count, elem[1] - elem[-1]);
    printf("%d %d\n", fresh(1), fresh(2));
    return 0;
}
