/* A fixed-size ring buffer of bytes with power-of-two indices that run
   freely, as a UART driver would use it: producer and consumer interleaved,
   overflow refused, peeking, bulk reads that wrap, and a line reader on
   top. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>

#define RB_SIZE 16u           /* a power of two */

typedef struct {
    unsigned char data[RB_SIZE];
    unsigned head, tail;      /* free-running; the difference is the fill */
    unsigned dropped;
} ring;

static unsigned rb_count(const ring *r) { return r->head - r->tail; }
static int rb_full(const ring *r) { return rb_count(r) == RB_SIZE; }

static int rb_put(ring *r, unsigned char c)
{
    if (rb_full(r)) {
        r->dropped++;
        return 0;
    }
    r->data[r->head++ & (RB_SIZE - 1)] = c;
    return 1;
}

static int rb_get(ring *r)
{
    if (r->head == r->tail)
        return -1;
    return r->data[r->tail++ & (RB_SIZE - 1)];
}

static int rb_peek(const ring *r, unsigned i)
{
    return i < rb_count(r) ? r->data[(r->tail + i) & (RB_SIZE - 1)] : -1;
}

static unsigned rb_read(ring *r, unsigned char *out, unsigned n)
{
    unsigned k = 0;
    while (k < n && r->head != r->tail)
        out[k++] = r->data[r->tail++ & (RB_SIZE - 1)];
    return k;
}

/* Takes a whole line out of the buffer, or nothing when none is complete. */
static int rb_line(ring *r, char *line, unsigned size)
{
    unsigned i, n = rb_count(r);
    for (i = 0; i < n; i++)
        if (rb_peek(r, i) == '\n')
            break;
    if (i == n)
        return -1;
    unsigned k;
    for (k = 0; k <= i; k++) {
        int c = rb_get(r);
        if (k + 1 < size && c != '\n')
            line[k] = (char)c;
    }
    line[i + 1 < size ? i : size - 1] = '\0';
    return (int)i;
}

int main(void)
{
    static ring r;
    unsigned char out[32];
    char line[12];
    const char *input = "hello\nworld of rings\nok\npartial";
    unsigned i, n;
    int c, sum = 0;

    r.head = r.tail = 0xfffffff8u;     /* the indices wrap around during the test */
    for (i = 0; i < 20; i++)
        rb_put(&r, (unsigned char)('a' + i));
    printf("count %u dropped %u full %d peek %c %c %d\n", rb_count(&r), r.dropped, rb_full(&r),
           rb_peek(&r, 0), rb_peek(&r, 15), rb_peek(&r, 16));
    n = rb_read(&r, out, 5);
    printf("read %u: %.*s\n", n, (int)n, (char *)out);
    for (i = 0; i < 5; i++)
        rb_put(&r, (unsigned char)('0' + i));
    n = rb_read(&r, out, sizeof out);
    out[n] = 0;
    printf("read %u: %s count %u\n", n, (char *)out, rb_count(&r));
    printf("empty get %d\n", rb_get(&r));

    for (i = 0; input[i]; i++) {
        rb_put(&r, (unsigned char)input[i]);
        while ((c = rb_line(&r, line, sizeof line)) >= 0)
            printf("line (%d) [%s]\n", c, line);
    }
    printf("left %u, dropped %u\n", rb_count(&r), r.dropped);
    while ((c = rb_get(&r)) >= 0)
        sum += c;
    printf("sum %d head-tail %u\n", sum, r.head - r.tail);
    return 0;
}
