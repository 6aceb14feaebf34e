/* A simple first-fit heap between the end of the program's data
   (__heap_start, placed by the linker) and the bottom of the stacks.
   Blocks carry an 8-byte header: the size of the whole block (a multiple
   of 8) and whether it is free. free() marks the block free and merges it
   with the free blocks that follow it; malloc() walks the blocks from the
   start, so freed space is reused. */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

/* The linker's __heap_start and __ram_end: C names get one more
   underscore in assembly, so they are spelt with one less here. */
extern char _heap_start[];
extern char _ram_end[];

/* The start-up code puts the frame stack 128 KB below the end of memory;
   the heap keeps clear of both stacks by ending 512 KB below it. */
#define STACK_RESERVE 0x80000

struct block {
    size_t size;   /* bytes of the whole block, header included */
    size_t free;
};

static struct block *heap_end_block; /* first byte not yet handed out */

static char *heap_limit(void)
{
    return _ram_end - STACK_RESERVE;
}

static struct block *next_block(struct block *b)
{
    return (struct block *)((char *)b + b->size);
}

static void merge_following(struct block *b)
{
    struct block *n = next_block(b);
    while (n != heap_end_block && n->free) {
        b->size += n->size;
        n = next_block(b);
    }
}

void *malloc(size_t size)
{
    struct block *b;
    size_t need;
    if (size > (size_t)0x7FFFFFF0)
        return 0;
    need = (size + sizeof(struct block) + 7) & ~(size_t)7;
    if (!heap_end_block)
        heap_end_block = (struct block *)(((size_t)_heap_start + 7) & ~(size_t)7);
    for (b = (struct block *)(((size_t)_heap_start + 7) & ~(size_t)7); b != heap_end_block;
         b = next_block(b)) {
        if (!b->free)
            continue;
        merge_following(b);
        if (b->size >= need) {
            if (b->size - need >= 16) {
                struct block *rest = (struct block *)((char *)b + need);
                rest->size = b->size - need;
                rest->free = 1;
                b->size = need;
            }
            b->free = 0;
            return b + 1;
        }
    }
    if ((size_t)(heap_limit() - (char *)heap_end_block) < need)
        return 0;
    b = heap_end_block;
    b->size = need;
    b->free = 0;
    heap_end_block = next_block(b);
    return b + 1;
}

void free(void *p)
{
    struct block *b;
    if (!p)
        return;
    b = (struct block *)p - 1;
    b->free = 1;
    merge_following(b);
}

void *calloc(size_t count, size_t size)
{
    void *p;
    if (size && count > (size_t)0x7FFFFFF0 / size)
        return 0;
    p = malloc(count * size);
    if (p)
        memset(p, 0, count * size);
    return p;
}

void *realloc(void *p, size_t size)
{
    struct block *b;
    void *q;
    size_t have;
    if (!p)
        return malloc(size);
    b = (struct block *)p - 1;
    have = b->size - sizeof(struct block);
    if (size <= have)
        return p;
    q = malloc(size);
    if (q) {
        memcpy(q, p, have);
        free(p);
    }
    return q;
}
