/* Designated initializers and compound literals as configuration code uses
   them: sparse tables indexed by enum constants, nested designators into
   arrays of structs, defaults overridden in place, compound literals passed
   to functions, assigned to structs and kept in block-scope pointers. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <string.h>

// Tables are filled by initializers that name their target, and what is not named becomes zero.
// The color constants index both color_names and palette, so rows may be written in any order, and
// NCOLORS must stay last to serve as the count. main prints the tables, then passes compound
// literals to area, sum and mid, and keeps pointers to others within their block.
enum color { RED, GREEN, BLUE, YELLOW, NCOLORS };

struct rgb { unsigned char r, g, b; };
struct point { int x, y; };
struct rect { struct point min, max; };
struct option { const char *name; int value; int flags[3]; };

static const char *const color_names[NCOLORS] = {
    [BLUE] = "blue", [RED] = "red", [YELLOW] = "yellow", [GREEN] = "green",
};

// The length follows from the highest index, YELLOW, giving four rows. main reads a row for each
// color, so a new constant needs one here too.
static const struct rgb palette[] = {
    [YELLOW] = {255, 255, 0}, [RED] = {.r = 255}, [GREEN].g = 128, [BLUE] = {.b = 255, .g = 64},
};

// [4] jumps ahead and [2] goes back, so the array has five elements. Index 3 stays zero with a
// null name, which main prints as (none). The two [2] designators fill different members of the
// same element.
static struct option options[] = {
    {.name = "width", .value = 640},
    {.name = "height", .value = 480, .flags[2] = 1},
    [4] = {"depth", 16, {1, 1}},
    [2].name = "title", [2].flags = {[1] = 7},
};

// Designators accept constant expressions, so [1 + 1] is column 2 and the diagonal reads 1 2 3 4.
static int grid[4][4] = {[0][0] = 1, [1] = {[1] = 2}, [3][3] = 4, [2][1 + 1] = 3};

static int area(struct rect r) { return (r.max.x - r.min.x) * (r.max.y - r.min.y); }

static int sum(const int *v, int n)
{
    int s = 0;
    while (n--)
        s += *v++;
    return s;
}

static struct point mid(const struct point *a, const struct point *b)
{
    // Integer division drops the half: (30, 4) and (0, 10) give (15, 7).
    return (struct point){.x = (a->x + b->x) / 2, .y = (a->y + b->y) / 2};
}

int main(void)
{
    int i, j;
    // min is left out and becomes (0, 0), so the area is 50.
    struct rect r = {.max = {.x = 10, .y = 5}};
    struct point *corner;
    // The gaps hold the value 0, not the character '0', and main prints them as numbers.
    char digits[10] = {[0] = '0', [9] = '9', [5] = '5'};

    for (i = 0; i < NCOLORS; i++)
        printf("%-6s %3u %3u %3u\n", color_names[i], palette[i].r, palette[i].g, palette[i].b);
    for (i = 0; i < (int)(sizeof options / sizeof options[0]); i++)
        printf("option %d: %s=%d flags %d%d%d\n", i, options[i].name ? options[i].name : "(none)",
               options[i].value, options[i].flags[0], options[i].flags[1], options[i].flags[2]);
    for (i = 0; i < 4; i++)
        for (j = 0; j < 4; j++)
            printf("%d%c", grid[i][j], j == 3 ? '\n' : ' ');

    printf("area %d\n", area(r));
    printf("area %d\n", area((struct rect){{1, 1}, {4, 3}}));
    printf("sum %d\n", sum((int[]){1, 2, 3, 4, 5}, 5));
    printf("sum %d\n", sum((const int[8]){[7] = 8, [2] = 3}, 8));
    // Assignment replaces the whole struct: max.y is not named, so it becomes 0 instead of keeping
    // 5.
    r = (struct rect){.min = {-2, -2}, .max.x = 2};
    printf("rect %d %d %d %d\n", r.min.x, r.min.y, r.max.x, r.max.y);
    // The literal is a modifiable object that lives until main's block ends, so the pointer stays
    // valid for the calls below.
    corner = &(struct point){3, 4};
    corner->x *= 10;
    struct point m = mid(corner, &(struct point){.y = 10});
    printf("corner %d %d mid %d %d\n", corner->x, corner->y, m.x, m.y);
    for (i = 0; i < 3; i++) {
        // This literal belongs to the loop body and is set up anew on each pass, so p must not be
        // used after it.
        int *p = (int[3]){i, i * i, i * i * i};
        printf("powers %d %d %d\n", p[0], p[1], p[2]);
    }
    printf("digits");
    for (i = 0; i < 10; i++)
        printf(" %d", digits[i]);
    // The explicit 0 is the terminator strlen needs, since a list of characters does not add one.
    printf("\nstrlen %d\n", (int)strlen((char[]){'h', 'i', 0}));
    return 0;
}
