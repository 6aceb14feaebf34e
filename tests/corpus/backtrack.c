/* Recursive search: the N-queens count for boards up to 8 with bit masks,
   the first solution of 8 queens printed, permutations in lexicographic
   order by next_permutation, subset sums with pruning, and a flood fill on
   a small grid. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>

// Small searches that main runs in turn and prints. queens carries its whole state in its
// arguments, so it has nothing to undo on return, while first_solution and fill write to the
// static place and grid arrays that main prints afterwards. next_permutation rearranges its array
// in place and must start from sorted order if the caller wants to see each arrangement.
static int queens(int n, int row, unsigned cols, unsigned d1, unsigned d2)
{
    unsigned all = (1u << n) - 1, avail;
    int count = 0;
    if (row == n)
        return 1;
    avail = all & ~(cols | d1 | d2);
    while (avail) {
        unsigned bit = avail & -avail;
        avail -= bit;
        // The diagonal masks move one column per row: a queen at bit 1 blocks bits 2 and 0 in the
        // next row. Bits that move past the left edge are cut off by all.
        count += queens(n, row + 1, cols | bit, (d1 | bit) << 1, (d2 | bit) >> 1);
    }
    return count;
}

static int place[8];

static int first_solution(int row)
{
    int c, r;
    if (row == 8)
        return 1;
    for (c = 0; c < 8; c++) {
        // Entries from row onwards may be left over from abandoned branches, so only the rows
        // above are compared and nothing needs clearing on the way back.
        for (r = 0; r < row; r++)
            if (place[r] == c || place[r] - c == row - r || c - place[r] == row - r)
                break;
        if (r < row)
            continue;
        place[row] = c;
        if (first_solution(row + 1))
            return 1;
    }
    return 0;
}

static int next_permutation(char *a, int n)
{
    int i = n - 2, j;
    char t;
    while (i >= 0 && a[i] >= a[i + 1])
        i--;
    if (i < 0)
        return 0;
    // a[i + 1] is greater than a[i], so this scan must stop. From aacb, i is 1 and j is 3; the
    // swap gives abca and reversing the tail gives abac.
    for (j = n - 1; a[j] <= a[i]; j--)
        ;
    t = a[i]; a[i] = a[j]; a[j] = t;
    for (i++, j = n - 1; i < j; i++, j--) {
        t = a[i]; a[i] = a[j]; a[j] = t;
    }
    return 1;
}

static int subset_sums(const int *v, int n, int target, int *calls)
{
    ++*calls;
    if (target == 0)
        return 1;
    // Testing for zero first lets a sum completed by the last element count. Cutting off below
    // zero relies on positive values.
    if (n == 0 || target < 0)
        return 0;
    return subset_sums(v + 1, n - 1, target - v[0], calls) + subset_sums(v + 1, n - 1, target, calls);
}

static char grid[6][10] = {
    "#########", "#..#....#", "#..#.##.#", "#....#..#", "######..#", "#########",
};

static int fill(int r, int c)
{
    if (r < 0 || r >= 6 || c < 0 || c >= 9 || grid[r][c] != '.')
        return 0;
    // Marking before recursing keeps neighbouring cells from calling each other without end.
    grid[r][c] = 'o';
    return 1 + fill(r + 1, c) + fill(r - 1, c) + fill(r, c + 1) + fill(r, c - 1);
}

int main(void)
{
    char word[] = "aabc";
    static const int coins[] = {1, 2, 3, 5, 8, 13};
    int n, r, calls = 0, count = 0;

    for (n = 1; n <= 8; n++)
        printf("queens(%d) = %d\n", n, queens(n, 0, 0, 0, 0));
    first_solution(0);
    for (r = 0; r < 8; r++)
        printf("%.*s%c%.*s\n", place[r], "........", 'Q', 7 - place[r], "........");
    do {
        printf("%s%c", word, ' ');
        count++;
    } while (next_permutation(word, 4));
    printf("\n%d permutations\n", count);
    printf("ways to make 13: %d", subset_sums(coins, 6, 13, &calls));
    printf(" (%d calls)\n", calls);
    printf("filled %d\n", fill(1, 1));
    for (r = 0; r < 6; r++)
        printf("%s\n", grid[r]);
    return 0;
}
