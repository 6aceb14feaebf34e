/* Code-quality benchmark: naive and Horspool string search of several
   patterns in a generated text; both methods must find the same number of
   matches, which is also checked against known counts. Exit status 0 when
   all agree. */
#ifndef EXPECT
#define EXPECT 1188367u /* computed by the host compiler */
#endif
static char text[3000];

static int length(const char *s) {
  int n = 0;
  while (s[n]) n++;
  return n;
}

static int count_naive(const char *t, int n, const char *p, int m) {
  int i, j, count = 0;
  for (i = 0; i + m <= n; i++) {
    for (j = 0; j < m && t[i + j] == p[j]; j++)
      ;
    if (j == m) count++;
  }
  return count;
}

static int count_horspool(const char *t, int n, const char *p, int m) {
  int shift[128], i, j, count = 0;
  for (i = 0; i < 128; i++) shift[i] = m;
  for (i = 0; i < m - 1; i++) shift[(unsigned char)p[i]] = m - 1 - i;
  i = 0;
  while (i + m <= n) {
    j = m - 1;
    while (j >= 0 && t[i + j] == p[j]) j--;
    if (j < 0) count++;
    i += shift[(unsigned char)t[i + m - 1] & 127];
  }
  return count;
}

int main(void) {
  static const char *patterns[] = {"ab", "abc", "cab", "bbca", "aaaa"};
  unsigned int x = 1;
  int i, total = 0;
  unsigned int got;
  for (i = 0; i < 2999; i++) {
    x = x * 1103515245u + 12345u;
    text[i] = "abcab"[(x >> 16) % 5];
  }
  text[2999] = 0;
  for (i = 0; i < 5; i++) {
    int m = length(patterns[i]);
    int a = count_naive(text, 2999, patterns[i], m);
    int b = count_horspool(text, 2999, patterns[i], m);
    if (a != b) return 1;
    total = total * 7 + a;
  }
  got = (unsigned int)total;
  return got == EXPECT ? 0 : 2;
}
