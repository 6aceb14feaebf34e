/* Checksums and bit manipulation that protocol code does: CRC-32 by table
   and bit by bit, Adler-32, Fletcher-16, population count, bit reversal,
   rotations, byte swapping and big-endian packing into a byte buffer. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <stdint.h>
#include <string.h>

// Computes checksums over byte buffers and bit operations on 32-bit words. crc32_table reads
// crc_table, so make_table must run before it; crc32_bits reaches the same value without the
// table, and main prints the two side by side. At the end main packs two words and their CRC into
// a frame with put_be32, reads the CRC back with get_be32 and checks it against the bitwise
// version.
static uint32_t crc_table[256];

static void make_table(void)
{
    uint32_t i, c;
    int k;
    // Each entry is the result of putting one byte value through eight single-bit steps, low bit
    // first.
    for (i = 0; i < 256; i++) {
        c = i;
        for (k = 0; k < 8; k++)
            c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        crc_table[i] = c;
    }
}

static uint32_t crc32_table(const unsigned char *p, size_t n)
{
    // Starting from all ones makes leading zero bytes affect the result. Empty input gives 0,
    // since the final inversion cancels the start value.
    uint32_t c = 0xffffffffu;
    while (n--)
        c = crc_table[(c ^ *p++) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

static uint32_t crc32_bits(const unsigned char *p, size_t n)
{
    uint32_t c = ~0u;
    while (n--) {
        int k;
        c ^= *p++;
        // -(c & 1) is either all ones or zero, so it works as a mask that applies the polynomial
        // without a branch.
        for (k = 0; k < 8; k++)
            c = (c >> 1) ^ (0xedb88320u & -(c & 1));
    }
    return ~c;
}

static uint32_t adler32(const unsigned char *p, size_t n)
{
    uint32_t a = 1, b = 0;
    while (n--) {
        // Reducing at each byte keeps both sums below 65521, so each fits its 16-bit half. For
        // "a", both become 98 and the result is 0x00620062; empty input gives 1.
        a = (a + *p++) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

static uint16_t fletcher16(const unsigned char *p, size_t n)
{
    uint16_t s1 = 0, s2 = 0;
    while (n--) {
        // Sums modulo 255 fit in one byte each, so they can be packed side by side: "a" gives
        // 0x6161.
        s1 = (uint16_t)((s1 + *p++) % 255);
        s2 = (uint16_t)((s2 + s1) % 255);
    }
    return (uint16_t)(s2 << 8 | s1);
}

static int popcount(uint32_t x)
{
    int n = 0;
    // x & (x - 1) clears the lowest set bit, so the loop runs once per set bit and not at all for
    // 0.
    for (; x; x &= x - 1)
        n++;
    return n;
}

static uint32_t reverse_bits(uint32_t x)
{
    // Swaps neighbouring bits, then pairs, nibbles, bytes and halves. The value 1 moves through 2,
    // 8, 0x80 and 0x8000 to 0x80000000.
    x = (x >> 1 & 0x55555555u) | (x & 0x55555555u) << 1;
    x = (x >> 2 & 0x33333333u) | (x & 0x33333333u) << 2;
    x = (x >> 4 & 0x0f0f0f0fu) | (x & 0x0f0f0f0fu) << 4;
    x = (x >> 8 & 0x00ff00ffu) | (x & 0x00ff00ffu) << 8;
    return x >> 16 | x << 16;
}

// A shift by 32 is undefined, so a count that reduces to 0 returns x directly, as with rotl(x,
// 32).
static uint32_t rotl(uint32_t x, unsigned r) { r &= 31; return r ? x << r | x >> (32 - r) : x; }
static uint32_t bswap(uint32_t x) { return x >> 24 | (x >> 8 & 0xff00) | (x << 8 & 0xff0000) | x << 24; }

static void put_be32(unsigned char *b, uint32_t v)
{
    // Shifting rather than copying memory makes the byte order independent of the host.
    b[0] = (unsigned char)(v >> 24);
    b[1] = (unsigned char)(v >> 16);
    b[2] = (unsigned char)(v >> 8);
    b[3] = (unsigned char)v;
}

static uint32_t get_be32(const unsigned char *b)
{
    // Without the cast, b[0] would be promoted to int and a byte of 0x80 or more would be shifted
    // into the sign bit.
    return (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3];
}

int main(void)
{
    static const char *msgs[] = {"", "a", "abc", "123456789", "The quick brown fox jumps over the lazy dog"};
    unsigned char frame[12];
    uint32_t words[] = {0, 1, 0x80000000u, 0xdeadbeefu, 0x12345678u, 0xffffffffu};
    unsigned i;

    make_table();
    for (i = 0; i < 5; i++) {
        const unsigned char *m = (const unsigned char *)msgs[i];
        size_t n = strlen(msgs[i]);
        printf("%-10.10s crc %08x/%08x adler %08x fletcher %04x\n", msgs[i], crc32_table(m, n),
               crc32_bits(m, n), adler32(m, n), fletcher16(m, n));
    }
    for (i = 0; i < 6; i++)
        printf("%08x: pop %2d rev %08x rotl7 %08x rotl32 %08x bswap %08x\n", words[i],
               popcount(words[i]), reverse_bits(words[i]), rotl(words[i], 7), rotl(words[i], 32),
               bswap(words[i]));
    put_be32(frame, 0xcafef00du);
    put_be32(frame + 4, (uint32_t)-2);
    // The CRC covers the first eight bytes, so both words must already be in place.
    put_be32(frame + 8, crc32_table(frame, 8));
    for (i = 0; i < 12; i++)
        printf("%02x", frame[i]);
    printf(" check %d\n", get_be32(frame + 8) == crc32_bits(frame, 8));
    return 0;
}
