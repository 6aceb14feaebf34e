/* A frame sequencer with narrow bit-field counters: 4-bit sequence numbers
   that wrap, detected by the value of the increment; the distance between
   two sequence numbers computed in int (the fields promote to int, so it
   can be negative); a signed trim field whose assigned value is used at
   once; and an error path reached by goto into an `if (0)` block, the
   idiom of error macros. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>

struct frame {
    unsigned seq : 4;
    unsigned len : 7;
    signed trim : 5;
    unsigned wrapped : 1;
};

struct link {
    struct frame last;
    unsigned wraps, lost, dup;
    int trims[4];
};

static int distance(const struct frame *a, const struct frame *b)
{
    int d = b->seq - a->seq;      /* int: may be negative */
    if (d < -8)
        d += 16;
    else if (d >= 8)
        d -= 16;
    return d;
}

static int receive(struct link *l, unsigned seq, int trim_step)
{
    struct frame f = l->last;
    int d;
    f.seq = seq;
    d = distance(&l->last, &f);
    if (d <= 0)
        goto duplicate;
    l->lost += (unsigned)(d - 1);
    if (l->last.seq > f.seq)
        l->wraps++;
    l->last = f;
    /* The value of the assignment is the value stored in the field. */
    l->trims[l->wraps & 3] = (l->last.trim = l->last.trim + trim_step);
    return d;
    if (0) {
duplicate:
        l->dup++;
        return 0;
    }
}

int main(void)
{
    static const unsigned arriving[] = {1, 2, 3, 5, 5, 4, 9, 14, 15, 0, 1, 3, 2, 8};
    struct link l = {{0, 0, 0, 0}, 0, 0, 0, {0}};
    struct frame c = {15, 0, 0, 0};
    struct frame s = {0, 61, 0, 0};
    unsigned i;
    int m = -3;

    for (i = 0; i < sizeof arriving / sizeof arriving[0]; i++) {
        int d = receive(&l, arriving[i], -3);
        printf("seq %2u: step %d trim %d\n", arriving[i], d, l.last.trim);
    }
    printf("wraps %u lost %u dup %u trims %d %d %d %d\n", l.wraps, l.lost, l.dup, l.trims[0], l.trims[1],
           l.trims[2], l.trims[3]);
    c.wrapped = ++c.seq == 0;
    printf("++seq wraps: %u value %u\n", c.wrapped, c.seq);
    printf("(trim = -1) is %d, ", (c.trim = -1));
    printf("(trim = 15) is %d\n", (c.trim = 15));
    c.trim = 3;
    printf("++trim from 3 is %d\n", ++c.trim);
    printf("-13 %% len is %d, len - 62 < 0 is %d, seq > m is %d\n", -13 % s.len, s.len - 62 < 0,
           (c.seq = 3) > m);
    return 0;
}
