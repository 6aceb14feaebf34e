/* The shapes constant propagation, folding and dead-assignment elimination
   rewrite, run over several inputs and printed: constants agreeing or not
   on both arms, a global changed by a call or through a pointer, a pointer
   store that names a global on one path only, pointers to locals and to
   statics, const static tables, folded arithmetic at the target's widths,
   decided branches, dead stores next to live ones, volatile sequences. */
#include <stdio.h>

int a, b;
int *g = &a;
int counter;
static int s;
static const int table[4] = {4, 5, 6, 7};
volatile int dev;

void bump(void) { counter++; }
void set_through(int *p) { *p = 42; }

/* *pp names g; the store happens on one path only, so *g afterwards is a
   or b depending on c. */
int one_path_store(int c) {
  int **pp = &g;
  g = &a;
  if (c) *pp = &b;
  return g == &b;
}

int agree(int c) {
  int x = 5, y;
  if (c) x = 5;
  y = x + 1;
  return y;
}

int disagree(int c) {
  int x = 5;
  if (c) x = 6;
  return x;
}

int global_across_call(void) {
  counter = 5;
  bump();
  return counter;
}

int global_through_pointer(void) {
  counter = 5;
  set_through(&counter);
  return counter;
}

int local_through_pointer(int c) {
  int v = 3, w = 4;
  int *p = c ? &v : &w;
  *p = 9;
  return v * 10 + w;
}

int static_through_pointer(void) {
  int *p = &s;
  *p = 11;
  return s;
}

int table_read(int i) { return table[1] + table[i & 3]; }

unsigned fold_unsigned(void) {
  unsigned u = 0xfffffff0u;
  u = u + 0x20;
  return u >> 1;
}

int fold_signed(void) {
  int i = -7;
  int j = i / 2;
  int k = i % 2;
  int m = i >> 1;
  return j * 100 + k * 10 + m;
}

long long fold_wide(void) {
  long long x = 0x7fffffffLL;
  x = x * 4 + 3;
  return x - (x >> 33);
}

int fold_chars(void) {
  signed char c = 127;
  unsigned char u = 200;
  c = c + 1;
  u = u * 2;
  return c * 1000 + u;
}

int decided(int n) {
  int a3 = 3, r = 0;
  if (a3 < 4) r += 1;
  if (a3 > 4) r += 10;
  if (a3 == 3) r += 100;
  return r + n;
}

int dead_stores(int y) {
  int x;
  x = y * 2;
  x = y + 1;
  return x;
}

void volatile_sequence(int n) {
  int i;
  for (i = 0; i < n; i++) {
    dev = 1;
    dev = 1;
    if (dev == 1) dev = 2;
    counter += dev;
  }
}

int loop_constant(int n) {
  int k = 3, sum = 0, i;
  for (i = 0; i < n; i++) sum += k * i;
  return sum;
}

int main(void) {
  int c;
  for (c = 0; c < 3; c++) {
    printf("one_path_store(%d)=%d\n", c, one_path_store(c));
    printf("agree(%d)=%d disagree(%d)=%d\n", c, agree(c), c, disagree(c));
    printf("local_through_pointer(%d)=%d\n", c, local_through_pointer(c));
    printf("table_read(%d)=%d decided(%d)=%d\n", c, table_read(c + 1), c, decided(c));
    printf("dead_stores(%d)=%d loop_constant(%d)=%d\n", c, dead_stores(c), c + 4, loop_constant(c + 4));
  }
  printf("global_across_call=%d\n", global_across_call());
  printf("global_through_pointer=%d\n", global_through_pointer());
  printf("static_through_pointer=%d\n", static_through_pointer());
  printf("fold_unsigned=%u fold_signed=%d\n", fold_unsigned(), fold_signed());
  printf("fold_wide=%lld fold_chars=%d\n", fold_wide(), fold_chars());
  counter = 0;
  volatile_sequence(3);
  printf("volatile counter=%d dev=%d\n", counter, dev);
  return 0;
}
