/* A string-keyed hash table with separate chaining on malloc: FNV-1a
   hashing, insert-or-update, lookup, delete, growth by rehashing when the
   load passes 3/4, and iteration. Used to count the words of a text. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Counts words in a table whose slots head linked chains of entries. Lookup, insertion and
// deletion share one search that hashes the key and returns the link where the entry hangs or
// would hang. Insertion may double the slot array, which relinks the same entries instead of
// copying them. The table owns its entries and their key copies, so init must come first and
// destroy last.
typedef struct entry {
    char *key;
    int value;
    struct entry *next;
} entry;

typedef struct {
    entry **slots;
    unsigned size, count;
} table;

static unsigned fnv1a(const char *s)
{
    unsigned h = 2166136261u;
    while (*s) {
        // The cast keeps a char above 127 from being sign-extended into the upper bits of h; the
        // multiplication below wraps modulo 2 to the 32 where unsigned has 32 bits.
        h ^= (unsigned char)*s++;
        h *= 16777619u;
    }
    return h;
}

static char *dup(const char *s)
{
    size_t n = strlen(s) + 1;
    char *d = malloc(n);
    if (d)
        memcpy(d, s, n);
    return d;
}

// size must be a power of two, because slots are chosen by masking with size - 1.
static int init(table *t, unsigned size)
{
    t->slots = calloc(size, sizeof *t->slots);
    t->size = size;
    t->count = 0;
    return t->slots ? 0 : -1;
}

static void grow(table *t)
{
    table bigger;
    unsigned i;
    // If the larger array cannot be had, the old table stays intact and usable, with longer
    // chains.
    if (init(&bigger, t->size * 2) != 0)
        return;
    for (i = 0; i < t->size; i++) {
        entry *e = t->slots[i];
        while (e) {
            // Saved first, because relinking e overwrites its next pointer.
            entry *next = e->next;
            unsigned j = fnv1a(e->key) & (bigger.size - 1);
            e->next = bigger.slots[j];
            bigger.slots[j] = e;
            bigger.count++;
            e = next;
        }
    }
    // Frees just the old slot array; the entries now hang from the new one.
    free(t->slots);
    *t = bigger;
}

// Returns the address of the pointer that leads to the entry, or of the null pointer ending the
// chain. Callers can thus link or unlink through it without treating the slot head as a special
// case.
static entry **find_link(table *t, const char *key)
{
    entry **link = &t->slots[fnv1a(key) & (t->size - 1)];
    while (*link && strcmp((*link)->key, key) != 0)
        link = &(*link)->next;
    return link;
}

static int *lookup(table *t, const char *key)
{
    entry *e = *find_link(t, key);
    return e ? &e->value : NULL;
}

static int *insert(table *t, const char *key)
{
    entry **link = find_link(t, key), *e;
    if (*link)
        return &(*link)->value;
    e = malloc(sizeof *e);
    // The key copy is assigned inside the test; if either allocation failed, free(e) is still
    // valid because free accepts null.
    if (!e || !(e->key = dup(key))) {
        free(e);
        return NULL;
    }
    e->value = 0;
    e->next = NULL;
    *link = e;
    // Integer form of count/size > 3/4. With 4 slots a third entry gives 12 > 12, false; the
    // fourth gives 16 > 12 and doubles the table to 8.
    if (++t->count * 4 > t->size * 3) {
        grow(t);
        return lookup(t, key);
    }
    return &e->value;
}

static int delete(table *t, const char *key)
{
    entry **link = find_link(t, key), *e = *link;
    if (!e)
        return 0;
    *link = e->next;
    // The entry is already out of the chain here, so no link to freed memory remains.
    free(e->key);
    free(e);
    t->count--;
    return 1;
}

static void destroy(table *t)
{
    unsigned i;
    for (i = 0; i < t->size; i++)
        while (t->slots[i]) {
            entry *e = t->slots[i];
            // The slot moves on to the next entry before e is freed, and ends up null.
            t->slots[i] = e->next;
            free(e->key);
            free(e);
        }
    free(t->slots);
}

int main(void)
{
    static const char text[] =
        "it was the best of times it was the worst of times it was the age of wisdom "
        "it was the age of foolishness it was the epoch of belief it was the epoch of "
        "incredulity it was the season of light it was the season of darkness";
    table t;
    char word[16];
    const char *p = text;
    unsigned i, longest = 0, used = 0, total = 0;

    if (init(&t, 4) != 0)
        return 1;
    while (*p) {
        int n = 0;
        // Keeps up to 15 characters, leaving room for the terminator, and skips the rest of a
        // longer word.
        while (*p && *p != ' ')
            if (n < 15) word[n++] = *p++; else p++;
        word[n] = '\0';
        while (*p == ' ')
            p++;
        int *v = insert(&t, word);
        // A new entry starts at 0, so its first occurrence makes it 1.
        if (v)
            ++*v;
    }
    printf("%u distinct words in %u slots\n", t.count, t.size);
    static const char *probe[] = {"it", "was", "of", "times", "darkness", "hope"};
    for (i = 0; i < 6; i++) {
        int *v = lookup(&t, probe[i]);
        printf("%s: %d\n", probe[i], v ? *v : 0);
    }
    printf("delete was %d, delete hope %d, count %u\n", delete(&t, "was"), delete(&t, "hope"), t.count);
    for (i = 0; i < t.size; i++) {
        unsigned len = 0;
        entry *e;
        for (e = t.slots[i]; e; e = e->next) {
            len++;
            total += (unsigned)e->value;
        }
        used += len != 0;
        if (len > longest)
            longest = len;
    }
    printf("used %u slots, longest chain %u, words left %u\n", used, longest, total);
    printf("fnv1a(\"\") %08x fnv1a(\"a\") %08x\n", fnv1a(""), fnv1a("a"));
    destroy(&t);
    return 0;
}
