/* Code-quality benchmark: recursive quicksort (Hoare partition around the
   middle element) of 1000 pseudo-random ints, checked for order and sum.
   Exit status 0 when sorted. */
#define N 1000
static int v[N];

static void quick_sort(int *a, int lo, int hi) {
  while (lo < hi) {
    int pivot = a[(lo + hi) >> 1], i = lo, j = hi, t;
    while (i <= j) {
      while (a[i] < pivot) i++;
      while (a[j] > pivot) j--;
      if (i <= j) {
        t = a[i];
        a[i] = a[j];
        a[j] = t;
        i++;
        j--;
      }
    }
    if (j - lo < hi - i) {
      quick_sort(a, lo, j);
      lo = i;
    } else {
      quick_sort(a, i, hi);
      hi = j;
    }
  }
}

int main(void) {
  unsigned int seed = 99;
  int i, before = 0, after = 0;
  for (i = 0; i < N; i++) {
    seed = seed * 1664525u + 1013904223u;
    v[i] = (int)(seed >> 12) - 0x40000;
    before += v[i];
  }
  quick_sort(v, 0, N - 1);
  for (i = 0; i < N; i++) {
    after += v[i];
    if (i > 0 && v[i - 1] > v[i]) return 1;
  }
  return before == after ? 0 : 2;
}
