/* Code-quality benchmark: a Fletcher-style checksum over an array of
   structs with char, short and int members, updated in place over several
   rounds. Exit status 0 when the checksum matches. */
#ifndef EXPECT
#define EXPECT 1367357696u /* computed by the host compiler */
#endif
struct rec {
  unsigned char tag;
  short delta;
  int value;
  unsigned short flags;
};
static struct rec recs[200];

static unsigned int checksum(const struct rec *r, int n) {
  unsigned int s1 = 1, s2 = 0;
  int i;
  for (i = 0; i < n; i++) {
    s1 = (s1 + r[i].tag + (unsigned int)r[i].value) & 0xFFFF;
    s2 = (s2 + s1 + r[i].flags) & 0xFFFF;
    if (r[i].delta < 0) s2 ^= 0x55;
  }
  return (s2 << 16) | s1;
}

int main(void) {
  int i, round;
  unsigned int total = 0, got;
  for (i = 0; i < 200; i++) {
    recs[i].tag = (unsigned char)(i * 37);
    recs[i].delta = (short)(i * 13 - 1300);
    recs[i].value = i * 1001 - 70000;
    recs[i].flags = (unsigned short)(i ^ 0x5A5A);
  }
  for (round = 0; round < 8; round++) {
    total ^= checksum(recs, 200);
    for (i = 0; i < 200; i++) {
      recs[i].value += recs[i].delta;
      recs[i].tag++;
    }
  }
  got = total;
  return got == EXPECT ? 0 : 1;
}
