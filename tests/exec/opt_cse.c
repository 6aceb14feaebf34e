/* The shapes common-subexpression elimination and copy propagation must
   get right, run over several inputs and printed: an expression whose
   operand changes between its computations (directly, through a pointer
   to it, by a call, in one arm only, later in a loop), loads through
   pointers that may alias a store of another type or the same object,
   the same object read as char and as int, copies killed on one path, a
   pointer copy whose source moves on, loads through a cursor that the
   loop advances, and a volatile read repeated. */
// variant gpulocal: -gpulocal
#include <stdio.h>

int g;
static int s;
volatile int dev;

void bump(void) { g++; s += 2; }

int changed_between(int b, int c) {
  int x = b + c;
  b++;
  int y = b + c;
  return x * 100 + y;
}

int through_pointer(int b, int c) {
  int a = b;
  int *p = &a;
  int x = a + c;
  *p = 7;
  int y = a + c;
  return x * 100 + y;
}

int across_call(int k) {
  int x = g * k + s;
  bump();
  int y = g * k + s;
  return x * 1000 + y;
}

int one_arm(int b, int c, int k) {
  int x = b * c;
  if (k & 1) b = k;
  int y = b * c;
  return x - y;
}

int in_loop(int b, int c, int n) {
  int sum = 0, i;
  for (i = 0; i < n; i++) {
    sum += b * c;
    if (i == 2) b += 3;
    sum += b * c;
  }
  return sum;
}

int alias_load(int *p, unsigned char *q) {
  int x = *p;
  q[0] = q[1] = q[2] = q[3] = 0;  /* may be *p */
  int y = *p;
  return x - y;
}

int same_object(int *p, int *q) {
  int x = *p + 1;
  *q = x;  /* q may be p */
  int y = *p + 1;
  return x * 10 + y;
}

union word {
  int i;
  unsigned char c[4];
};

int two_types(union word *w) {
  int a = w->c[0] + w->c[1] + w->c[2] + w->c[3];
  int b = w->i;
  w->c[0] = w->c[1] = w->c[2] = w->c[3] = 0x11;
  int d = w->c[0];
  int e = w->i;
  return (a + d) ^ (b - e);
}

int copy_killed(int b, int c, int k) {
  int a = b;
  if (k) b = c;
  return a - b;
}

int pointer_copy(int *arr, int n) {
  int *p = arr, *q = p;
  int sum = 0, i;
  for (i = 0; i < n; i++) {
    sum += *q;
    p++;
    q = p;
  }
  return sum;
}

int division(int b, int c) {
  int x = b / c, y = b % c;
  int z = b / c + b % c;
  return x + y - z;
}

unsigned wide(unsigned long long a, unsigned long long b) {
  unsigned long long x = a * b + a;
  unsigned long long y = b * a + a;
  return (unsigned)(x - y) + (unsigned)(x >> 33);
}

/* The cursor is loaded in every test and advanced through the reader: the
   loads are one value only until the store, around the loop's back edge
   too. */
struct cursor {
  const char *p;
  int count;
};

long digits(struct cursor *c) {
  long v = 0;
  while (*c->p >= '0' && *c->p <= '9') v = v * 10 + (*c->p++ - '0');
  c->count++;
  return v;
}

int volatile_twice(void) {
  int x = dev;
  dev = x + 1;
  int y = dev;
  return y - x;
}

int main(void) {
  int k;
  int arr[6] = {3, 1, 4, 1, 5, 9};
  for (k = 0; k < 3; k++) {
    union word w;
    int v = k + 1, u = 2;
    w.i = 0x01020304 * (k + 1);
    g = k;
    s = 10 * k;
    printf("changed_between=%d through_pointer=%d\n", changed_between(k, 5), through_pointer(k, 5));
    int r = across_call(k + 2);
    printf("across_call=%d g=%d s=%d\n", r, g, s);
    printf("one_arm=%d in_loop=%d\n", one_arm(k + 2, 3, k), in_loop(k, 4, k + 3));
    r = alias_load(&v, (unsigned char *)&v);
    printf("alias_load=%d", r);
    printf(" same_object=%d\n", same_object(&u, k ? &u : &v));
    printf("two_types=%d copy_killed=%d\n", two_types(&w), copy_killed(k, 9, k & 1));
    printf("pointer_copy=%d division=%d wide=%u\n", pointer_copy(arr, k + 4), division(37 + k, k + 2),
           wide(0x123456789ull * (k + 1), 77u + k));
    struct cursor cur = {k == 1 ? "1234x" : "42 ", 0};
    long d = digits(&cur);
    printf("digits=%ld rest=%s\n", d, cur.p);
    dev = k;
    printf("volatile_twice=%d\n", volatile_twice());
  }
  return 0;
}
