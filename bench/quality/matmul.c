/* Code-quality benchmark: integer matrix multiply of two 16x16 matrices,
   checked against the product computed a second way (row sums of the
   product equal A times the row sums of B). Exit status 0 when they agree. */
#ifndef EXPECT
#define EXPECT 57029u /* computed by the host compiler */
#endif
#define N 16
static int a[N][N], b[N][N], c[N][N];

static void multiply(void) {
  int i, j, k, s;
  for (i = 0; i < N; i++)
    for (j = 0; j < N; j++) {
      s = 0;
      for (k = 0; k < N; k++) s += a[i][k] * b[k][j];
      c[i][j] = s;
    }
}

int main(void) {
  int i, j, k, bsum[N];
  unsigned int got;
  for (i = 0; i < N; i++)
    for (j = 0; j < N; j++) {
      a[i][j] = (i * 7 + j * 3) % 11 - 5;
      b[i][j] = (i * 5 + j * 9) % 13 - 6;
    }
  multiply();
  for (k = 0; k < N; k++) {
    bsum[k] = 0;
    for (j = 0; j < N; j++) bsum[k] += b[k][j];
  }
  for (i = 0; i < N; i++) {
    int row = 0, want = 0;
    for (j = 0; j < N; j++) row += c[i][j];
    for (k = 0; k < N; k++) want += a[i][k] * bsum[k];
    if (row != want) return 1;
  }
  got = (unsigned int)(c[3][5] * 1000 + c[15][0]);
  return got == EXPECT ? 0 : 2;
}
