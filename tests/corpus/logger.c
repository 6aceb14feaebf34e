/* A variadic logger of the kind every firmware has: levels filtered at run
   time, a prefix with a running sequence number, messages formatted with
   vsnprintf into a bounded line buffer, a hex dump helper, and a sum of a
   variable number of ints and long longs read with va_arg. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

typedef enum { LOG_DEBUG, LOG_INFO, LOG_WARN, LOG_ERROR } log_level;

static log_level threshold = LOG_INFO;
static unsigned sequence;
static unsigned suppressed;

static const char *const level_tag[] = {"DBG", "INF", "WRN", "ERR"};

static int vlog(log_level lvl, const char *where, const char *fmt, va_list ap)
{
    char line[48];
    int n, m;
    if (lvl < threshold) {
        suppressed++;
        return 0;
    }
    n = snprintf(line, sizeof line, "%04u %s %s: ", ++sequence, level_tag[lvl], where);
    m = vsnprintf(line + n, sizeof line - (size_t)n, fmt, ap);
    if (n + m >= (int)sizeof line)
        strcpy(line + sizeof line - 4, "...");
    puts(line);
    return n + m;
}

static int log_msg(log_level lvl, const char *where, const char *fmt, ...)
{
    va_list ap;
    int n;
    va_start(ap, fmt);
    n = vlog(lvl, where, fmt, ap);
    va_end(ap);
    return n;
}

#define LOG_INFO_(...) log_msg(LOG_INFO, __func__, __VA_ARGS__)

static void hexdump(const void *data, int len)
{
    const unsigned char *p = data;
    int i;
    for (i = 0; i < len; i += 8) {
        int j;
        printf("  %04x:", i);
        for (j = i; j < i + 8 && j < len; j++)
            printf(" %02x", p[j]);
        printf("\n");
    }
}

/* Sums `count` values; each is a long long when its bit in `wide` is set. */
static long long sum(int count, unsigned wide, ...)
{
    va_list ap;
    long long total = 0;
    int i;
    va_start(ap, wide);
    for (i = 0; i < count; i++)
        total += (wide >> i & 1) ? va_arg(ap, long long) : va_arg(ap, int);
    va_end(ap);
    return total;
}

static int count_args(const char *first, ...)
{
    va_list ap, copy;
    int n = 0;
    const char *s;
    va_start(ap, first);
    va_copy(copy, ap);
    for (s = first; s; s = va_arg(ap, const char *))
        n++;
    s = va_arg(copy, const char *);     /* the second one again */
    printf("second: %s\n", s ? s : "(none)");
    va_end(copy);
    va_end(ap);
    return n;
}

static void sensor(int id, int value)
{
    if (value < 0)
        log_msg(LOG_ERROR, "sensor", "id %d read failed (%d)", id, value);
    else if (value > 1000)
        log_msg(LOG_WARN, "sensor", "id %d high: %d", id, value);
    else
        log_msg(LOG_DEBUG, "sensor", "id %d = %d", id, value);
}

int main(void)
{
    static const int readings[] = {12, 1500, -5, 999, 1001};
    const char packet[] = "\x01\x02tarn\xff\x80\x7f";
    int i, n;

    LOG_INFO_("starting, %d readings", (int)(sizeof readings / sizeof readings[0]));
    for (i = 0; i < 5; i++)
        sensor(i, readings[i]);
    threshold = LOG_DEBUG;
    sensor(9, 7);
    n = log_msg(LOG_INFO, "main", "a long message that cannot fit into the line buffer: %s",
                "abcdefghijklmnop");
    printf("needed %d, suppressed %u\n", n, suppressed);
    hexdump(packet, (int)sizeof packet);
    printf("sum %lld\n", sum(5, 0x0a, 1, 10000000000LL, -3, -20000000000LL, 7));
    printf("sum %lld\n", sum(3, 0, -1, -2, -3));
    printf("args %d\n", count_args("a", "b", "c", (const char *)0));
    printf("args %d\n", count_args("only", (const char *)0));
    return 0;
}
