/* Code-quality benchmark: insertion sort of 300 pseudo-random ints, checked
   for order and for an unchanged sum. Exit status 0 when sorted. */
#define N 300
static int v[N];

static void insertion_sort(int *a, int n) {
  int i, j, x;
  for (i = 1; i < n; i++) {
    x = a[i];
    j = i - 1;
    while (j >= 0 && a[j] > x) {
      a[j + 1] = a[j];
      j--;
    }
    a[j + 1] = x;
  }
}

int main(void) {
  unsigned int seed = 7;
  int i, before = 0, after = 0;
  for (i = 0; i < N; i++) {
    seed = seed * 69069u + 1u;
    v[i] = (int)(seed >> 8) % 10000 - 5000;
    before += v[i];
  }
  insertion_sort(v, N);
  for (i = 0; i < N; i++) {
    after += v[i];
    if (i > 0 && v[i - 1] > v[i]) return 1;
  }
  return before == after ? 0 : 2;
}
