/* Packet parsing with C11-style layouts: a header struct with an anonymous
   union of views and anonymous struct members, parameters declared
   `uint8_t buf[static 4]`, file-scope compound literals as default
   tables, a block-scope extern naming the global statistics, Duff's device
   for copying the payload, and a checksum over the fields. Values are read
   from bytes explicitly, so nothing depends on byte order. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <stdint.h>
#include <string.h>

// Turns raw byte strings into struct packet values and prints the ones that pass. main hands the
// rows of wire to parse one at a time with their lengths; parse checks the length field before
// copy_payload writes anything, and keeps running totals in the global stats. sum relies on the
// checked length, so it must run only on a packet that parse accepted or on an entry of defaults.
enum kind { PK_PING = 1, PK_DATA = 2, PK_ACK = 3 };

struct packet {
    uint8_t kind;
    uint8_t flags;
    uint16_t length;
    union {
        struct { uint16_t seq, window; };      /* DATA and ACK */
        uint32_t stamp;                        /* PING */
    };
    uint8_t payload[16];
};

struct stats { unsigned good, bad, bytes; } stats;

static const struct packet *const defaults[] = {
    &(const struct packet){.kind = PK_PING, .stamp = 1000},
    &(const struct packet){.kind = PK_ACK, .seq = 7, .window = 512},
};
static const char *const *kind_names = (const char *const[]){"?", "ping", "data", "ack"};

static uint16_t get16(const uint8_t p[static 2]) { return (uint16_t)(p[0] << 8 | p[1]); }
// The cast comes before the shift because a uint16_t promotes to int, where a high half of 0x8000
// or more shifted by 16 would overflow.
static uint32_t get32(const uint8_t p[static 4]) { return (uint32_t)get16(p) << 16 | get16(p + 2); }

static void copy_payload(uint8_t *to, const uint8_t *from, int count)
{
    // The switch enters the loop partway, so the first pass copies the remainder and later ones
    // eight bytes: for a count of 11, n is 2 and entry is at case 3, giving 3 + 8.
    int n = (count + 7) / 8;
    // A count of 0 would enter at case 0 and copy eight bytes before n is tested.
    if (count <= 0)
        return;
    switch (count % 8) {
    case 0: do { *to++ = *from++;
    case 7:      *to++ = *from++;
    case 6:      *to++ = *from++;
    case 5:      *to++ = *from++;
    case 4:      *to++ = *from++;
    case 3:      *to++ = *from++;
    case 2:      *to++ = *from++;
    case 1:      *to++ = *from++;
            } while (--n > 0);
    }
}

static int parse(const uint8_t *buf, int len, struct packet *p)
{
    extern struct stats stats;
    memset(p, 0, sizeof *p);
    if (len < 8)
        goto bad;
    p->kind = buf[0];
    p->flags = buf[1];
    p->length = get16(buf + 2);
    // The sum is done in int, so it does not wrap at 16 bits: the 20 in row 4 of wire fails the
    // first test, while 11 + 8 matches the 19 bytes of row 1.
    if (p->length > sizeof p->payload || p->length + 8 != len)
        goto bad;
    switch (p->kind) {
    case PK_PING: p->stamp = get32(buf + 4); break;
    case PK_DATA:
    case PK_ACK: p->seq = get16(buf + 4); p->window = get16(buf + 6); break;
    default: goto bad;
    }
    copy_payload(p->payload, buf + 8, p->length);
    stats.good++;
    stats.bytes += (unsigned)len;
    return 0;
// p may already hold a kind and a length here, so callers must look at the result first.
bad:
    stats.bad++;
    return -1;
}

static unsigned sum(const struct packet *p)
{
    unsigned s = p->kind + p->flags + p->length;
    int i;
    s += p->kind == PK_PING ? p->stamp : (unsigned)p->seq * 3 + p->window;
    for (i = 0; i < p->length; i++)
        s = s * 33 + p->payload[i];
    return s;
}

int main(void)
{
    static const uint8_t wire[][24] = {
        {1, 0, 0, 0, 0x12, 0x34, 0x56, 0x78},
        {2, 1, 0, 11, 0, 42, 0x10, 0, 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
        {3, 0, 0, 0, 0, 43, 0x0f, 0xff},
        {9, 0, 0, 0, 0, 0, 0, 0},
        {2, 0, 0, 20, 0, 1, 0, 1},
        {2, 0, 0, 16, 0xff, 0xff, 0xff, 0xff, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
    };
    static const int lengths[] = {8, 19, 8, 8, 8, 24};
    struct packet p;
    int i;

    for (i = 0; i < 6; i++) {
        if (parse(wire[i], lengths[i], &p) != 0) {
            printf("packet %d: rejected\n", i);
            continue;
        }
        printf("packet %d: %s flags %u len %u", i, kind_names[p.kind], p.flags, p.length);
        if (p.kind == PK_PING)
            printf(" stamp %08lx", (unsigned long)p.stamp);
        else
            printf(" seq %u window %u", p.seq, p.window);
        // A full 16-byte payload has no terminator, so the precision is what stops %s.
        printf(" payload \"%.*s\" sum %u\n", p.length < 11 ? p.length : 11, (const char *)p.payload, sum(&p));
    }
    for (i = 0; i < 2; i++)
        printf("default %s sum %u\n", kind_names[defaults[i]->kind], sum(defaults[i]));
    printf("good %u bad %u bytes %u sizeof %u\n", stats.good, stats.bad, stats.bytes, (unsigned)sizeof p);
    return 0;
}
