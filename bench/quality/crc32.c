/* Code-quality benchmark: table-driven CRC-32 (the reflected 0xEDB88320
   polynomial). Checks the standard check value of "123456789" and the CRC of
   a generated buffer. Exit status 0 when both agree. */
#ifndef EXPECT
#define EXPECT 2282730539u /* computed by the host compiler */
#endif
static unsigned int table[256];
static unsigned char buf[2048];

static void make_table(void) {
  unsigned int n, c;
  int k;
  for (n = 0; n < 256; n++) {
    c = n;
    for (k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
}

static unsigned int crc32(const unsigned char *p, int len) {
  unsigned int c = 0xFFFFFFFFu;
  while (len-- > 0) c = table[(c ^ *p++) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

int main(void) {
  static const unsigned char check[] = "123456789";
  unsigned int x = 12345, sum = 0, got;
  int i, round;
  make_table();
  if (crc32(check, 9) != 0xCBF43926u) return 1;
  for (i = 0; i < 2048; i++) {
    x = x * 1103515245u + 12345u;
    buf[i] = (unsigned char)(x >> 16);
  }
  for (round = 0; round < 4; round++) sum ^= crc32(buf, 2048 - round * 100) + round;
  got = sum;
  return got == EXPECT ? 0 : 2;
}
