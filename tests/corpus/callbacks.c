/* Function-pointer tables and callbacks: a command table searched by name,
   a generic insertion sort and binary search taking comparators, an event
   dispatcher with registered handlers, and functions returning functions. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Shows behaviour chosen through function pointers. lookup turns a name into a binop, isort and
// bsearch_by treat elements as plain bytes and leave their type and order to a compare_fn, and
// emit calls whatever subscribe has stored in handlers. A search needs an array already sorted by
// the same comparator, so main sorts nums first. Event handlers share data with the caller through
// the ctx pointer, which main uses to collect a total.
typedef int (*binop)(int, int);
typedef int (*compare_fn)(const void *, const void *);

static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
static int mul(int a, int b) { return a * b; }
static int divide(int a, int b) { return b ? a / b : 0; }
static int max(int a, int b) { return a > b ? a : b; }

// The array length comes from the initializer and lookup derives its bound from it, so a new row
// needs no other change.
static const struct command {
    const char *name;
    binop fn;
} commands[] = {
    {"add", add}, {"sub", sub}, {"mul", mul}, {"div", divide}, {"max", max},
};

static binop lookup(const char *name)
{
    size_t i;
    for (i = 0; i < sizeof commands / sizeof commands[0]; i++)
        if (strcmp(commands[i].name, name) == 0)
            return commands[i].fn;
    // An unknown name such as "pow" gives NULL, which the caller must test before calling.
    return NULL;
}

static void isort(void *base, size_t n, size_t size, compare_fn cmp)
{
    // tmp limits size to 32 bytes per element.
    char *a = base, tmp[32];
    size_t i, j;
    for (i = 1; i < n; i++) {
        memcpy(tmp, a + i * size, size);
        // The element being placed waits in tmp because shifting overwrites its slot. Stopping on
        // equality keeps equal elements in their original order.
        for (j = i; j > 0 && cmp(a + (j - 1) * size, tmp) > 0; j--)
            memcpy(a + j * size, a + (j - 1) * size, size);
        memcpy(a + j * size, tmp, size);
    }
}

static void *bsearch_by(const void *key, const void *base, size_t n, size_t size, compare_fn cmp)
{
    const char *a = base;
    size_t lo = 0, hi = n;
    // The range is half open: hi is already excluded, so it moves to mid while lo moves past it.
    // Looking for 26 in main's sorted numbers probes indexes 5, 8, 7 and 6.
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        int c = cmp(key, a + mid * size);
        if (c == 0)
            return (void *)(a + mid * size);
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return NULL;
}

static int by_int(const void *a, const void *b)
{
    int x = *(const int *)a, y = *(const int *)b;
    // Gives -1, 0 or 1 without subtracting, which could overflow for distant values.
    return (x > y) - (x < y);
}

struct person { char name[12]; int age; };

static int by_age_then_name(const void *a, const void *b)
{
    // Equal ages fall back to the name, so bo/31 sorts before dora/31.
    const struct person *p = a, *q = b;
    if (p->age != q->age)
        return p->age - q->age;
    return strcmp(p->name, q->name);
}

/* Events: each kind has up to three handlers, called in order. */
enum event { EV_OPEN, EV_DATA, EV_CLOSE, EV_COUNT };
typedef void (*handler)(enum event, int, void *);
// Static storage starts out null, and null marks a free slot. subscribe fills from the front
// without gaps, so emit can stop at the first empty one.
static handler handlers[EV_COUNT][3];

static int subscribe(enum event e, handler h)
{
    int i;
    for (i = 0; i < 3; i++)
        if (!handlers[e][i]) {
            handlers[e][i] = h;
            return 0;
        }
    // All three slots are taken. Duplicates are not detected: a handler subscribed twice is called
    // twice.
    return -1;
}

static void emit(enum event e, int value, void *ctx)
{
    int i;
    for (i = 0; i < 3 && handlers[e][i]; i++)
        handlers[e][i](e, value, ctx);
}

static void log_event(enum event e, int v, void *ctx)
{
    // The order must match enum event, whose value is the index.
    static const char *names[] = {"open", "data", "close"};
    (void)ctx;
    printf("  event %s %d\n", names[e], v);
}

// ctx must point to an int, as main's &total does.
static void sum_data(enum event e, int v, void *ctx) { (void)e; *(int *)ctx += v; }

static binop pick(int which) { return which ? mul : add; }
// picker takes no arguments and returns a pointer to a function that takes an int and returns a
// binop.
static binop (*picker(void))(int) { return pick; }

int main(void)
{
    static const char *program[][3] = {
        {"add", "40", "2"}, {"mul", "6", "7"}, {"div", "85", "2"}, {"max", "-3", "-9"},
        {"pow", "2", "8"}, {"sub", "1", "100"},
    };
    int nums[] = {31, -4, 15, 9, 26, 53, 5, 8, 97, 0};
    struct person people[] = {{"dora", 31}, {"al", 45}, {"bo", 31}, {"cy", 19}, {"ed", 45}};
    size_t i;
    int total = 0, key = 26;
    int *hit;

    for (i = 0; i < sizeof program / sizeof program[0]; i++) {
        binop f = lookup(program[i][0]);
        int a = atoi(program[i][1]), b = atoi(program[i][2]);
        if (f)
            printf("%s(%d, %d) = %d\n", program[i][0], a, b, f(a, b));
        else
            printf("%s: unknown command\n", program[i][0]);
    }
    isort(nums, 10, sizeof nums[0], by_int);
    for (i = 0; i < 10; i++)
        printf("%d%c", nums[i], i == 9 ? '\n' : ' ');
    hit = bsearch_by(&key, nums, 10, sizeof nums[0], by_int);
    printf("26 at %d\n", hit ? (int)(hit - nums) : -1);
    key = 27;
    printf("27 %s\n", bsearch_by(&key, nums, 10, sizeof nums[0], by_int) ? "found" : "missing");
    isort(people, 5, sizeof people[0], by_age_then_name);
    for (i = 0; i < 5; i++)
        printf("%s/%d ", people[i].name, people[i].age);
    printf("\n");

    subscribe(EV_OPEN, log_event);
    subscribe(EV_DATA, log_event);
    subscribe(EV_DATA, sum_data);
    subscribe(EV_CLOSE, log_event);
    emit(EV_OPEN, 1, &total);
    // Each event reaches log_event and then sum_data, so total ends at 1 + 4 + 9 + 16 = 30.
    for (i = 1; i <= 4; i++)
        emit(EV_DATA, (int)(i * i), &total);
    emit(EV_CLOSE, 0, &total);
    printf("data total %d\n", total);
    // pick(0) is add and gives 7; pick(1) is mul and gives 12. A function pointer can be called
    // with or without the star.
    printf("picked %d %d\n", picker()(0)(3, 4), (*picker())(1)(3, 4));
    return 0;
}
