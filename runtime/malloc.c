/* The heap: malloc, calloc, realloc and free over the memory between the
   end of the program (__heap_start, placed by the linker) and the stacks
   at the top of main memory (__ram_end less STACK_RESERVE).

   Every block starts with an 8-byte header: the size of the whole block
   (a multiple of 8, at least 16) with bit 0 set while it is allocated,
   and the size of the block just before it (0 for the first). Payloads
   are therefore 8-aligned. A header of size 0 marked allocated closes the
   heap. Free blocks hold the links of a doubly linked free list in their
   payload; malloc takes the first that fits and splits it, free merges a
   block with free neighbours on both sides, so two free blocks are never
   adjacent and a heap whose blocks are all freed is one free block again.

   free and realloc check the header they are given against its
   neighbours, and malloc checks the free blocks it walks: a header broken
   by an overrun, a double free or a pointer that malloc never returned
   prints "heap: ..." and ends the program as abort() does, instead of
   corrupting the heap further. */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The linker's __heap_start and __ram_end: C names get one more
   underscore in assembly, so they are spelt with one less here. */
extern char _heap_start[];
extern char _ram_end[];

/* The register-save stack (r26) starts at __ram_end and the frame stack
   (r25) 128 KB below it; the heap stays below both, leaving the frame
   stack 384 KB. */
#define STACK_RESERVE 0x80000

#define USED 1
#define HEADER 8
#define MIN_BLOCK 16
/* Larger requests cannot be rounded up without wrapping. */
#define MAX_REQUEST 0x7FFFFFF0

struct block {
    size_t size;             /* bytes of the whole block | USED */
    size_t prev_size;        /* bytes of the block before it, 0 for the first */
    struct block *next_free; /* free blocks only */
    struct block *prev_free;
};

static struct block *heap_first; /* 0 until the first call */
static struct block *heap_last;  /* the closing header */
static struct block *free_list;

static size_t size_of(const struct block *b)
{
    return b->size & ~(size_t)7;
}

static struct block *after(struct block *b)
{
    return (struct block *)((char *)b + size_of(b));
}

static void heap_fault(const char *who, const void *p, const char *what)
{
    printf("heap: %s(%p): %s\n", who, p, what);
    abort();
}

/* One free block from __heap_start to the stacks, and the closing
   header; false when memory is too small for any heap. */
static int heap_init(void)
{
    size_t start = ((size_t)_heap_start + 7) & ~(size_t)7;
    size_t end = (size_t)_ram_end;
    if (end < STACK_RESERVE)
        return 0;
    end = (end - STACK_RESERVE) & ~(size_t)7;
    if (end < start || end - start < MIN_BLOCK + HEADER)
        return 0;
    heap_first = (struct block *)start;
    heap_last = (struct block *)(end - HEADER);
    heap_first->size = end - HEADER - start;
    heap_first->prev_size = 0;
    heap_first->next_free = 0;
    heap_first->prev_free = 0;
    heap_last->size = USED;
    heap_last->prev_size = heap_first->size;
    free_list = heap_first;
    return 1;
}

static void unlink_free(struct block *b)
{
    if (b->prev_free)
        b->prev_free->next_free = b->next_free;
    else
        free_list = b->next_free;
    if (b->next_free)
        b->next_free->prev_free = b->prev_free;
}

static void push_free(struct block *b)
{
    b->prev_free = 0;
    b->next_free = free_list;
    if (free_list)
        free_list->prev_free = b;
    free_list = b;
}

/* Sets b's size (keeping its USED bit) and tells the following block. */
static void set_size(struct block *b, size_t size)
{
    b->size = size | (b->size & USED);
    after(b)->prev_size = size;
}

/* The block size that holds n bytes of payload. */
static size_t block_size(size_t n)
{
    size_t need = (n + HEADER + 7) & ~(size_t)7;
    return need < MIN_BLOCK ? MIN_BLOCK : need;
}

/* Cuts the allocated block b down to need bytes when the rest can form a
   block of its own; the rest is freed and merged with what follows. */
static void trim(struct block *b, size_t need)
{
    size_t size = size_of(b);
    struct block *rest, *next;
    if (size - need < MIN_BLOCK)
        return;
    set_size(b, need);
    rest = after(b);
    rest->size = size - need;
    rest->prev_size = need;
    next = after(rest);
    next->prev_size = size_of(rest);
    if (!(next->size & USED)) {
        unlink_free(next);
        set_size(rest, size_of(rest) + size_of(next));
    }
    push_free(rest);
}

/* The allocated block whose payload is p, after checking its header
   against the heap's bounds and both neighbours. */
static struct block *checked_block(const char *who, void *p)
{
    struct block *b = (struct block *)((char *)p - HEADER);
    size_t size;
    if (!heap_first || ((size_t)p & 7) || b < heap_first || b >= heap_last)
        heap_fault(who, p, "not a block from malloc");
    if (!(b->size & USED))
        heap_fault(who, p, "block is not allocated (freed twice?)");
    size = size_of(b);
    if (size < MIN_BLOCK || size > (size_t)((char *)heap_last - (char *)b) ||
        after(b)->prev_size != size)
        heap_fault(who, p, "corrupted block header (overrun?)");
    if (b->prev_size) {
        struct block *before = (struct block *)((char *)b - b->prev_size);
        if ((b->prev_size & 7) || before < heap_first || size_of(before) != b->prev_size)
            heap_fault(who, p, "corrupted block header (overrun?)");
    } else if (b != heap_first) {
        heap_fault(who, p, "corrupted block header (overrun?)");
    }
    return b;
}

void *malloc(size_t n)
{
    struct block *b;
    size_t need, left;
    if (n > MAX_REQUEST)
        return 0;
    if (!heap_first && !heap_init())
        return 0;
    need = block_size(n);
    /* More free blocks than fit in the heap means the links form a loop. */
    left = (size_t)((char *)heap_last - (char *)heap_first) / MIN_BLOCK;
    for (b = free_list; b; b = b->next_free) {
        if (b < heap_first || b >= heap_last || ((size_t)b & 7) || (b->size & USED) || !left--)
            heap_fault("malloc", b, "corrupted free list (overrun?)");
        if (size_of(b) >= need)
            break;
    }
    if (!b)
        return 0;
    unlink_free(b);
    b->size |= USED;
    trim(b, need);
    return (char *)b + HEADER;
}

void free(void *p)
{
    struct block *b, *next;
    if (!p)
        return;
    b = checked_block("free", p);
    b->size &= ~(size_t)USED;
    next = after(b);
    if (!(next->size & USED)) {
        unlink_free(next);
        set_size(b, size_of(b) + size_of(next));
    }
    if (b->prev_size) {
        struct block *before = (struct block *)((char *)b - b->prev_size);
        if (!(before->size & USED)) {
            unlink_free(before);
            set_size(before, size_of(before) + size_of(b));
            b = before;
        }
    }
    push_free(b);
}

void *calloc(size_t count, size_t size)
{
    void *p;
    if (size && count > MAX_REQUEST / size)
        return 0;
    p = malloc(count * size);
    if (p)
        memset(p, 0, count * size);
    return p;
}

/* Shrinks in place, grows into a free block that follows, and otherwise
   moves the contents to a new block; on failure p stays as it was. A
   size of 0 keeps the smallest block (p itself). */
void *realloc(void *p, size_t n)
{
    struct block *b, *next;
    size_t need, have;
    void *q;
    if (!p)
        return malloc(n);
    b = checked_block("realloc", p);
    if (n > MAX_REQUEST)
        return 0;
    need = block_size(n);
    have = size_of(b);
    next = after(b);
    if (need > have && !(next->size & USED) && have + size_of(next) >= need) {
        unlink_free(next);
        set_size(b, have + size_of(next));
        have = size_of(b);
    }
    if (need <= have) {
        trim(b, need);
        return p;
    }
    q = malloc(n);
    if (q) {
        memcpy(q, p, have - HEADER);
        free(p);
    }
    return q;
}

char *strdup(const char *s)
{
    size_t n = strlen(s) + 1;
    char *p = malloc(n);
    if (p)
        memcpy(p, s, n);
    return p;
}
