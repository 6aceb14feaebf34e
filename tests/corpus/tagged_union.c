/* A tagged union for dynamically typed values, as small scripting engines
   and message formats use it: construction helpers returning structs,
   printing by switching on the tag, deep equality, a list kind pointing to
   an array of values, and a fixed block pool whose free list runs through
   a union member. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <string.h>

// Represents values of several types as a tag plus a union, and keeps some of them in a small
// fixed pool. The helpers set the tag and the matching member together, and print, equal and
// truthy choose the member to read by that tag. Strings and lists hold only pointers, so copying a
// value shares what it points to. The pool functions share free_list, and pool_init must run
// before the first allocation.
typedef enum { V_NIL, V_BOOL, V_INT, V_STR, V_LIST } vtype;

typedef struct value value;
struct value {
    vtype type;
    union {
        int b;
        long i;
        const char *s;
        struct { const value *items; int n; } list;
    } as;
};

static value nil(void) { value v = {V_NIL, {0}}; return v; }
// Reducing b to 0 or 1 lets equal compare two booleans directly: 7 is stored as 1.
static value boolean(int b) { value v; v.type = V_BOOL; v.as.b = !!b; return v; }
static value integer(long i) { value v; v.type = V_INT; v.as.i = i; return v; }
static value string(const char *s) { value v; v.type = V_STR; v.as.s = s; return v; }
// The array is not copied, so it must outlive the value. NULL is fine with n 0, as the loops over
// items then do not run.
static value list(const value *items, int n)
{
    value v;
    v.type = V_LIST;
    v.as.list.items = items;
    v.as.list.n = n;
    return v;
}

static void print(value v)
{
    int i;
    switch (v.type) {
    case V_NIL: printf("nil"); break;
    case V_BOOL: printf(v.as.b ? "true" : "false"); break;
    case V_INT: printf("%ld", v.as.i); break;
    case V_STR: printf("\"%s\"", v.as.s); break;
    case V_LIST:
        printf("[");
        for (i = 0; i < v.as.list.n; i++) {
            if (i) printf(", ");
            print(v.as.list.items[i]);
        }
        printf("]");
        break;
    }
}

static int equal(const value *a, const value *b)
{
    int i;
    if (a->type != b->type)
        return 0;
    switch (a->type) {
    case V_NIL: return 1;
    case V_BOOL: return a->as.b == b->as.b;
    case V_INT: return a->as.i == b->as.i;
    case V_STR: return strcmp(a->as.s, b->as.s) == 0;
    case V_LIST:
        // Equal lengths are required first, so the loop's index is valid in both lists.
        if (a->as.list.n != b->as.list.n) return 0;
        for (i = 0; i < a->as.list.n; i++)
            if (!equal(&a->as.list.items[i], &b->as.list.items[i])) return 0;
        return 1;
    }
    return 0;
}

static int truthy(value v)
{
    switch (v.type) {
    case V_NIL: return 0;
    case V_BOOL: return v.as.b;
    case V_INT: return v.as.i != 0;
    case V_STR: return v.as.s[0] != '\0';
    default: return v.as.list.n > 0;
    }
}

/* Fixed-size blocks; a free block's first word links to the next one. */
typedef union block { union block *next; value v; char raw[sizeof(value)]; } block;
static block pool[6];
static block *free_list;

// Chains the blocks in array order, so a fresh pool hands out pool[0] first and pool[5] last.
static void pool_init(void)
{
    int i;
    for (i = 0; i < 5; i++)
        pool[i].next = &pool[i + 1];
    pool[5].next = NULL;
    free_list = pool;
}

static value *pool_alloc(void)
{
    block *b = free_list;
    if (!b) return NULL;
    // The link must be read before the caller stores a value, because both occupy the same bytes.
    free_list = b->next;
    return &b->v;
}

// v must be a block currently handed out by pool_alloc. Its contents are overwritten by the link,
// and it will be the next block given out.
static void pool_free(value *v)
{
    block *b = (block *)v;
    b->next = free_list;
    free_list = b;
}

int main(void)
{
    value inner[] = {integer(1), string("two"), nil()};
    value items[] = {integer(-42), boolean(7), string(""), list(inner, 3), list(NULL, 0)};
    value all = list(items, 5), copy = all;
    value *held[8];
    int i, n = 0;

    print(all);
    printf("\n");
    for (i = 0; i < 5; i++) {
        print(items[i]);
        printf(" truthy %d\n", truthy(items[i]));
    }
    printf("equal self %d copy %d inner-vs-all %d\n", equal(&all, &all), equal(&all, &copy),
           equal(&items[3], &all));
    // all and copy both reach inner through the same items array, so both see the change and still
    // compare equal.
    inner[1] = string("TWO");
    printf("after change equal %d ", equal(&all, &copy));
    print(items[3]);
    printf("\n");
    pool_init();
    // The pool runs out first: n stops at 6 with held[6] set to NULL, and that slot is reused
    // below.
    while (n < 8 && (held[n] = pool_alloc()) != NULL) {
        *held[n] = integer(n * n);
        n++;
    }
    printf("pool gave %d blocks, sizeof block %u\n", n, (unsigned)sizeof(block));
    pool_free(held[2]);
    pool_free(held[4]);
    // Blocks 2 and 4 were freed in that order, so they come back as 4 and then 2, which empties
    // the pool again.
    held[6] = pool_alloc();
    held[7] = pool_alloc();
    printf("reused %d %d, next %s\n", (int)((block *)held[6] - pool), (int)((block *)held[7] - pool),
           pool_alloc() ? "more" : "none");
    for (i = 0; i < 6; i++)
        if (i != 2 && i != 4) {
            print(*held[i]);
            printf(" ");
        }
    printf("\n");
    return 0;
}
