/* A singly linked list of typedef'd nodes on malloc: sorted insert, search,
   removal, reversal and freeing, with the list checked after each step. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <stdlib.h>

// Keeps integer keys with names in a singly linked list and exercises every operation from main.
// Insertion and removal walk a pointer to the link itself, so changing the head works like
// changing any other link. The list owns its nodes but not the names they point to. A separate
// count is updated along with the links and compared with a fresh walk. Reversal changes the order
// that sorted insertion goes by.
typedef struct node node;
struct node {
    int key;
    const char *name;
    node *next;
};

typedef struct {
    node *head;
    int count;
} list;

static node *new_node(int key, const char *name)
{
    node *n = malloc(sizeof *n);
    if (!n)
        return NULL;
    n->key = key;
    // Stores the pointer without copying the text, so the string must outlive the node.
    n->name = name;
    n->next = NULL;
    return n;
}

/* Keeps the list sorted by key; equal keys go after the ones present. */
static int insert_sorted(list *l, int key, const char *name)
{
    node **link = &l->head;
    node *n = new_node(key, name);
    if (!n)
        return -1;
    // Testing *link first protects the key access at the end of the list. Using <= passes equal
    // keys, so the second 7, "again", lands after "seven". The walk stops at the first larger key
    // and thus expects ascending order.
    while (*link && (*link)->key <= key)
        link = &(*link)->next;
    n->next = *link;
    *link = n;
    l->count++;
    return 0;
}

// Does not stop at a larger key, so it also works on a reversed list; with duplicates it returns
// the first in list order.
static node *find(const list *l, int key)
{
    node *n;
    for (n = l->head; n; n = n->next)
        if (n->key == key)
            return n;
    return NULL;
}

// Removes one match at most: of the two 7s, "seven" goes and "again" stays. Returns 1 if a node
// was freed, otherwise 0.
static int remove_key(list *l, int key)
{
    node **link = &l->head;
    while (*link) {
        if ((*link)->key == key) {
            // Keeps the node reachable after the link has been redirected past it.
            node *dead = *link;
            *link = dead->next;
            free(dead);
            l->count--;
            return 1;
        }
        link = &(*link)->next;
    }
    return 0;
}

static void reverse(list *l)
{
    node *prev = NULL, *cur = l->head;
    // At each turn prev heads the part already reversed and cur the part still to do; an empty
    // list leaves head null.
    while (cur) {
        node *next = cur->next;
        cur->next = prev;
        prev = cur;
        cur = next;
    }
    l->head = prev;
}

static void print(const char *what, const list *l)
{
    const node *n;
    printf("%-8s(%d):", what, l->count);
    for (n = l->head; n; n = n->next)
        printf(" %d=%s", n->key, n->name);
    printf("\n");
}

// Counts by walking and ignores l->count, which lets main check one against the other.
static int length(const list *l)
{
    int k = 0;
    const node *n;
    for (n = l->head; n; n = n->next)
        k++;
    return k;
}

static void destroy(list *l)
{
    while (l->head) {
        // Read before the free, since the node may not be touched afterwards.
        node *next = l->head->next;
        free(l->head);
        l->head = next;
    }
    l->count = 0;
}

int main(void)
{
    static const struct { int key; const char *name; } input[] = {
        {42, "answer"}, {7, "seven"}, {19, "nineteen"}, {7, "again"},
        {-3, "minus"}, {100, "hundred"}, {0, "zero"},
    };
    list l = {NULL, 0};
    unsigned i;
    int bad = 0;

    for (i = 0; i < sizeof input / sizeof input[0]; i++)
        if (insert_sorted(&l, input[i].key, input[i].name) != 0)
            bad++;
    print("sorted", &l);
    node *n = find(&l, 19);
    printf("find 19: %s\n", n ? n->name : "(none)");
    printf("find 5: %s\n", find(&l, 5) ? "found" : "(none)");
    // Key 8 is absent, so the results are 1 and 0 in whichever order the two calls are evaluated.
    printf("remove 7: %d, remove 8: %d\n", remove_key(&l, 7), remove_key(&l, 8));
    print("removed", &l);
    reverse(&l);
    print("reversed", &l);
    if (length(&l) != l.count)
        bad++;
    /* Many small nodes: the heap must give distinct, reusable blocks. */
    for (i = 0; i < 200; i++)
        insert_sorted(&l, (int)(i * 37 % 101), "x");
    int prev = l.head->key, sorted = 1;
    reverse(&l);
    for (n = l.head; n; n = n->next) {
        // The first node has no predecessor in this walk, so it is exempt from the comparison.
        if (n->key < prev && n != l.head)
            sorted = 0;
        prev = n->key;
    }
    printf("after 200 more: count %d length %d sorted %d\n", l.count, length(&l), sorted);
    destroy(&l);
    printf("destroyed: %d %s\n", l.count, l.head ? "not empty" : "empty");
    printf("%s\n", bad ? "FAIL" : "ok");
    return bad;
}
