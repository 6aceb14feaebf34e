/* Bit-field registers: a device's control and status words described as
   structs of bit-fields, set and tested field by field, packed into a raw
   32-bit word by hand and unpacked again, with signed fields and a field
   that wraps. The raw word is built with shifts so that its value does not
   depend on how the compiler orders bit-fields. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <stdint.h>

struct control {
    unsigned enable : 1;
    unsigned mode : 3;
    unsigned prescale : 4;
    unsigned irq_mask : 8;
    signed offset : 6;
    unsigned : 2;
    unsigned channel : 8;
};

struct status {
    unsigned ready : 1, error : 1, overrun : 1;
    unsigned count : 5;
};

static uint32_t pack(const struct control *c)
{
    return (uint32_t)c->enable | (uint32_t)c->mode << 1 | (uint32_t)c->prescale << 4 |
           (uint32_t)c->irq_mask << 8 | ((uint32_t)c->offset & 0x3f) << 16 |
           (uint32_t)c->channel << 24;
}

static void unpack(struct control *c, uint32_t w)
{
    int off = (int)(w >> 16 & 0x3f);
    c->enable = w & 1;
    c->mode = w >> 1 & 7;
    c->prescale = w >> 4 & 15;
    c->irq_mask = w >> 8 & 0xff;
    c->offset = off >= 32 ? off - 64 : off;
    c->channel = w >> 24;
}

static void show(const char *what, const struct control *c)
{
    printf("%-9s en=%u mode=%u pre=%u mask=%02x off=%d ch=%u raw=%08lx\n", what,
           c->enable, c->mode, c->prescale, c->irq_mask, c->offset, c->channel,
           (unsigned long)pack(c));
}

static int tick(struct status *s, int events)
{
    int lost = 0;
    while (events--) {
        if (s->count == 31) {
            s->overrun = 1;
            lost++;
        }
        s->count++;
    }
    s->ready = s->count != 0;
    return lost;
}

int main(void)
{
    struct control c = {0};
    struct control d;
    struct status st = {0, 0, 0, 0};
    int i, lost, bad = 0;

    show("reset", &c);
    c.enable = 1;
    c.mode = 5;
    c.prescale = 12;
    c.irq_mask = 0xa5;
    c.offset = -7;
    c.channel = 200;
    show("set", &c);
    c.mode += 4;          /* wraps to 1 */
    c.irq_mask <<= 1;     /* loses the top bit */
    c.offset -= 30;       /* -37 does not fit: wraps to 27 */
    c.prescale = ~c.prescale;
    show("changed", &c);
    unpack(&d, pack(&c));
    show("copy", &d);
    if (d.offset != c.offset || d.channel != c.channel || d.mode != c.mode)
        bad++;
    for (i = -32; i < 32; i++) {
        c.offset = i;
        unpack(&d, pack(&c));
        if (d.offset != i)
            bad++;
    }
    printf("offsets round-trip: %s\n", bad ? "FAIL" : "ok");
    lost = tick(&st, 20);
    printf("status ready=%u count=%u overrun=%u lost=%d\n", st.ready, st.count, st.overrun, lost);
    lost = tick(&st, 20);
    printf("status ready=%u count=%u overrun=%u lost=%d\n", st.ready, st.count, st.overrun, lost);
    st.count = 0;
    st.error = st.overrun & !st.ready;
    printf("error %u sizeof %u %u\n", st.error, (unsigned)sizeof c, (unsigned)sizeof st);
    return bad;
}
