/* printf and friends for freestanding programs: conversions d i u x X o
   c s p %, the flags '-' '0' '+' ' ' '#', a width and a precision (either
   may be '*'), and the sizes hh h l ll j z t. 64-bit values are split
   into 16-bit pieces for the conversion, so only 32-bit division is
   needed. Output goes to putchar or to a caller's buffer. */
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

/* Shared by every helper during one formatting call. len may run past size, because it counts what
   was produced, not what was stored. */
struct sink {
    char *buf;     /* 0: write through putchar */
    size_t size;   /* room in buf, terminator included */
    size_t len;    /* characters produced so far */
};

/* parse_conversion resets and fills this for one % sequence; convert then adjusts alt and size for
   p before put_number reads it. */
struct conv {
    int left, zero, plus, space, alt;
    int width, precision; /* precision -1: none */
    int size;             /* 0 int, 1 long, 2 long long, -1 short, -2 char */
};

/* Counts a character even when it is dropped, so len ends as the length the full output needs. In
   a buffer one byte is held back for the terminator: with size 4 only indexes 0 to 2 are written
   here. */
static void emit(struct sink *s, int c)
{
    if (!s->buf)
        putchar(c);
    else if (s->len + 1 < s->size)
        s->buf[s->len] = (char)c;
    s->len++;
}

/* A zero or negative n writes nothing, so callers can pass width minus length unchecked. */
static void pad(struct sink *s, int c, int n)
{
    while (n-- > 0)
        emit(s, c);
}

/* Divides the 64-bit value hi:lo by base in place; returns the digit. */
static unsigned divide_step(unsigned long *hi, unsigned long *lo, unsigned base)
{
    unsigned long piece[4], rem = 0, cur;
    int i;
    piece[0] = *hi >> 16;
    piece[1] = *hi & 0xFFFF;
    piece[2] = *lo >> 16;
    piece[3] = *lo & 0xFFFF;
    /* Long division from the top piece down. rem stays below base, so each quotient fits back into
       16 bits: for hi 1, lo 0 and base 10, piece[1] leaves rem 1, then 65536 / 10 gives 6553 and
       rem 6. */
    for (i = 0; i < 4; i++) {
        cur = rem << 16 | piece[i];
        piece[i] = cur / base;
        rem = cur % base;
    }
    *hi = piece[0] << 16 | piece[1];
    *lo = piece[2] << 16 | piece[3];
    return (unsigned)rem;
}

/* Writes digits of hi:lo in reverse into out; returns their count. */
static int to_digits(unsigned long hi, unsigned long lo, unsigned base, int upper, char *out)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int n = 0;
    /* The test follows the division so that zero still gives one digit. 42 in base 10 leaves "24"
       in out, with no terminator. */
    do {
        out[n++] = digits[divide_step(&hi, &lo, base)];
    } while (hi || lo);
    return n;
}

static void put_number(struct sink *s, const struct conv *sp, unsigned long hi,
                       unsigned long lo, unsigned base, int upper, int negative)
{
    /* Large enough for 64 bits in octal, 22 digits. Zeros from the precision or width are not
       stored here; pad writes them. */
    char digits[24];
    const char *prefix = "";
    int n = 0, zeros, len, prefix_len;
    /* Zero with an explicit precision of 0 has no digits at all. */
    if (hi || lo || sp->precision != 0)
        n = to_digits(hi, lo, base, upper, digits);
    if (negative)
        prefix = "-";
    else if (sp->plus && base == 10)
        prefix = "+";
    else if (sp->space && base == 10)
        prefix = " ";
    /* Zero gets no 0x, so a null pointer under %p prints as plain 0. */
    if (sp->alt && base == 16 && (hi || lo))
        prefix = upper ? "0X" : "0x";
    prefix_len = (int)(prefix[0] != 0) + (int)(prefix[0] && prefix[1]);
    zeros = sp->precision > n ? sp->precision - n : 0;
    /* Octal '#' only needs the number to start with a 0: 8 becomes 010, while 0, or 8 under %#.3o,
       already does. */
    if (sp->alt && base == 8 && zeros == 0 && (n == 0 || digits[n - 1] != '0'))
        zeros = 1;
    len = prefix_len + zeros + n;
    /* Zero fill becomes extra leading zeros so that it lands between prefix and digits: %05d of
       -42 has len 3, gains 2 zeros and prints -0042. Raising len to width keeps the space padding
       below from adding more. */
    if (sp->zero && !sp->left && sp->precision < 0 && sp->width > len) {
        zeros += sp->width - len;
        len = sp->width;
    }
    if (!sp->left)
        pad(s, ' ', sp->width - len);
    while (*prefix)
        emit(s, *prefix++);
    pad(s, '0', zeros);
    while (n > 0)
        emit(s, digits[--n]);
    if (sp->left)
        pad(s, ' ', sp->width - len);
}

static void put_string(struct sink *s, const struct conv *sp, const char *str)
{
    int n = 0, i;
    /* The replacement text is cut and padded like any other string: %.3s of a null pointer prints
       "(nu". */
    if (!str)
        str = "(null)";
    while (str[n] && (sp->precision < 0 || n < sp->precision))
        n++;
    if (!sp->left)
        pad(s, ' ', sp->width - n);
    for (i = 0; i < n; i++)
        emit(s, str[i]);
    if (sp->left)
        pad(s, ' ', sp->width - n);
}

/* Reads flags, width, precision and size; returns the conversion letter. */
static const char *parse_conversion(const char *f, struct conv *sp, va_list *ap)
{
    sp->left = sp->zero = sp->plus = sp->space = sp->alt = 0;
    sp->width = 0;
    sp->precision = -1;
    sp->size = 0;
    /* Flags may come in any order and repeat. A leading 0 is taken here, so the width digits start
       at a nonzero one: %08x is the zero flag and width 8. */
    for (;; f++) {
        if (*f == '-') sp->left = 1;
        else if (*f == '0') sp->zero = 1;
        else if (*f == '+') sp->plus = 1;
        else if (*f == ' ') sp->space = 1;
        else if (*f == '#') sp->alt = 1;
        else break;
    }
    if (*f == '*') {
        sp->width = va_arg(*ap, int);
        /* A negative '*' width means the '-' flag with the positive width. */
        if (sp->width < 0) {
            sp->left = 1;
            sp->width = -sp->width;
        }
        f++;
    }
    while (*f >= '0' && *f <= '9')
        sp->width = sp->width * 10 + (*f++ - '0');
    if (*f == '.') {
        f++;
        sp->precision = 0;
        /* A negative argument leaves precision below 0, which the later tests treat as none given. */
        if (*f == '*') {
            sp->precision = va_arg(*ap, int);
            f++;
        }
        while (*f >= '0' && *f <= '9')
            sp->precision = sp->precision * 10 + (*f++ - '0');
    }
    for (;; f++) {
        /* A second l or h moves one step further: l gives 1, ll gives 2, h gives -1, hh gives -2.
           z and t read an argument of int size. */
        if (*f == 'l') sp->size = sp->size == 1 ? 2 : 1;
        else if (*f == 'h') sp->size = sp->size == -1 ? -2 : -1;
        else if (*f == 'j') sp->size = 2;
        else if (*f == 'z' || *f == 't') sp->size = 0;
        else break;
    }
    return f;
}

static void put_signed(struct sink *s, const struct conv *sp, va_list *ap)
{
    long long v;
    unsigned long long u;
    if (sp->size == 2)
        v = va_arg(*ap, long long);
    else if (sp->size == 1)
        v = va_arg(*ap, long);
    else
        v = va_arg(*ap, int);
    /* Small types arrive promoted to int, so the value is cut back to its own type: 300 under %hhd
       prints 44. */
    if (sp->size == -1)
        v = (short)v;
    else if (sp->size == -2)
        v = (signed char)v;
    /* Negating in unsigned arithmetic keeps the most negative value defined, as its magnitude does
       not fit in long long. */
    u = v < 0 ? 0 - (unsigned long long)v : (unsigned long long)v;
    put_number(s, sp, (unsigned long)(u >> 32), (unsigned long)(u & 0xFFFFFFFFu), 10, 0, v < 0);
}

static void put_unsigned(struct sink *s, const struct conv *sp, va_list *ap, unsigned base,
                         int upper)
{
    unsigned long long u;
    if (sp->size == 2)
        u = va_arg(*ap, unsigned long long);
    else if (sp->size == 1)
        u = va_arg(*ap, unsigned long);
    else
        u = va_arg(*ap, unsigned int);
    /* Drops the bits that promotion added: -1 passed to %hhx prints ff. */
    if (sp->size == -1)
        u = (unsigned short)u;
    else if (sp->size == -2)
        u = (unsigned char)u;
    put_number(s, sp, (unsigned long)(u >> 32), (unsigned long)(u & 0xFFFFFFFFu), base, upper, 0);
}

static void convert(struct sink *s, struct conv *sp, int c, va_list *ap)
{
    char ch;
    switch (c) {
    case 'd': case 'i':
        put_signed(s, sp, ap);
        break;
    case 'u': put_unsigned(s, sp, ap, 10, 0); break;
    case 'x': put_unsigned(s, sp, ap, 16, 0); break;
    case 'X': put_unsigned(s, sp, ap, 16, 1); break;
    case 'o': put_unsigned(s, sp, ap, 8, 0); break;
    case 'p':
        sp->alt = 1;
        sp->size = 0;
        put_number(s, sp, 0, (unsigned long)va_arg(*ap, void *), 16, 0, 0);
        break;
    case 'c':
        ch = (char)va_arg(*ap, int);
        if (!sp->left)
            pad(s, ' ', sp->width - 1);
        emit(s, ch);
        if (sp->left)
            pad(s, ' ', sp->width - 1);
        break;
    case 's':
        put_string(s, sp, va_arg(*ap, const char *));
        break;
    default:
        /* This is also how %% prints its percent sign. An unknown letter prints itself and
           consumes no argument. */
        emit(s, c);
        break;
    }
}

static int format(struct sink *s, const char *f, va_list ap)
{
    struct conv sp;
    va_list args;
    /* The helpers advance the arguments through a pointer. A local copy gives a true va_list to
       point at, even where a va_list parameter decays to a pointer. */
    va_copy(args, ap);
    while (*f) {
        if (*f != '%') {
            emit(s, *f++);
            continue;
        }
        f = parse_conversion(f + 1, &sp, &args);
        /* The format ended inside a conversion; stepping on would read past its terminator. */
        if (!*f)
            break;
        convert(s, &sp, *f++, &args);
    }
    va_end(args);
    /* On truncation the terminator takes the last byte: "hello" with size 4 stores "hel" and a 0,
       yet the result is still 5. */
    if (s->buf && s->size)
        s->buf[s->len < s->size ? s->len : s->size - 1] = 0;
    return (int)s->len;
}

int vprintf(const char *f, va_list ap)
{
    struct sink s;
    /* A zero buf selects putchar in emit and makes format skip the terminator. */
    s.buf = 0;
    s.size = 0;
    s.len = 0;
    return format(&s, f, ap);
}

int vsnprintf(char *buf, size_t n, const char *f, va_list ap)
{
    struct sink s;
    s.buf = buf;
    s.size = n;
    s.len = 0;
    /* A null buf would select putchar, and size 0 leaves no room for a terminator. A one-byte
       dummy takes only the terminator, so the call just measures the length. */
    if (!buf || n == 0) {
        static char dummy[1];
        s.buf = dummy;
        s.size = 1;
    }
    return format(&s, f, ap);
}

int vsprintf(char *buf, const char *f, va_list ap)
{
    /* No limit is known here, so the caller must provide room for the whole result and its
       terminator. */
    return vsnprintf(buf, (size_t)-1 / 2, f, ap);
}

int printf(const char *f, ...)
{
    va_list ap;
    int n;
    va_start(ap, f);
    n = vprintf(f, ap);
    va_end(ap);
    return n;
}

int sprintf(char *buf, const char *f, ...)
{
    va_list ap;
    int n;
    va_start(ap, f);
    n = vsprintf(buf, f, ap);
    va_end(ap);
    return n;
}

int snprintf(char *buf, size_t size, const char *f, ...)
{
    va_list ap;
    int n;
    va_start(ap, f);
    n = vsnprintf(buf, size, f, ap);
    va_end(ap);
    return n;
}
