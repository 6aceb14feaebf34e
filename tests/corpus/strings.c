/* String handling of the everyday kind: trimming, splitting on
   delimiters, reversing words in place, case folding, searching for a
   substring, joining with a separator into a bounded buffer, and
   converting numbers to text and back, each checked against a table. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <string.h>

// Edits and searches plain C strings, mostly inside the caller's own buffer. trim and split copy
// nothing: they return pointers into the text they were given and write NULs into it, so that text
// must be writable and outlive the results. main therefore trims the line, splits it, and trims
// each field once more. join and itoa_base write to a separate buffer that the caller supplies.
static char *trim(char *s)
{
    char *end;
    while (*s == ' ' || *s == '\t')
        s++;
    end = s + strlen(s);
    while (end > s && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n'))
        *--end = '\0';
    return s;
}

// Empty fields are kept, so "a,,b" gives three, and an empty string gives one empty field. max
// must be at least 1, because the first field is stored without a check.
static int split(char *s, char delim, char **fields, int max)
{
    int n = 0;
    fields[n++] = s;
    for (; *s; s++)
        if (*s == delim) {
            *s = '\0';
            // The delimiter is already cut here, so the last field ends cleanly and the text after
            // it is dropped.
            if (n == max)
                break;
            fields[n++] = s + 1;
        }
    return n;
}

// Both ends are inclusive. Nothing happens when b lies before a, which is how an empty word
// arrives.
static void reverse_range(char *a, char *b)
{
    while (a < b) {
        char t = *a;
        *a++ = *b;
        *b-- = t;
    }
}

static void reverse_words(char *s)
{
    char *w = s, *p;
    // Reversing everything puts the words in the right order but spells them backwards; the loop
    // then turns each one round. "the compiler" becomes "relipmoc eht", then "compiler the".
    reverse_range(s, s + strlen(s) - 1);
    for (p = s;; p++)
        if (*p == ' ' || *p == '\0') {
            reverse_range(w, p - 1);
            if (!*p)
                break;
            w = p + 1;
        }
}

static void to_upper(char *s)
{
    for (; *s; s++)
        if (*s >= 'a' && *s <= 'z')
            *s -= 'a' - 'A';
}

static const char *find(const char *hay, const char *needle)
{
    size_t n = strlen(needle);
    for (; *hay; hay++)
        if (strncmp(hay, needle, n) == 0)
            return hay;
    // An empty needle matches even in an empty haystack, where the loop does not run.
    return n ? NULL : hay;
}

/* Joins up to n strings; returns the length it needed, like snprintf. */
static size_t join(char *out, size_t size, const char *const *parts, int n, const char *sep)
{
    size_t len = 0;
    int i;
    for (i = 0; i < n; i++) {
        const char *p = parts[i];
        if (i)
            for (const char *q = sep; *q; q++, len++)
                if (len + 1 < size)
                    out[len] = *q;
        // len goes on counting once the buffer is full. With size 8, "red-green-blue-cyan" is
        // stored as "red-gre" and 19 is returned.
        for (; *p; p++, len++)
            if (len + 1 < size)
                out[len] = *p;
    }
    if (size)
        out[len < size ? len : size - 1] = '\0';
    return len;
}

static char *itoa_base(long v, char *buf, int base)
{
    char tmp[36];
    int n = 0, neg = v < 0;
    // Negating as unsigned gives the right magnitude even for the lowest long, whose positive
    // value does not fit in a long.
    unsigned long u = neg ? -(unsigned long)v : (unsigned long)v;
    // Testing at the end lets zero produce one digit. Digits come out lowest first, so they are
    // copied back in reverse.
    do {
        tmp[n++] = "0123456789abcdefghijklmnopqrstuvwxyz"[u % base];
        u /= base;
    } while (u);
    char *p = buf;
    if (neg)
        *p++ = '-';
    while (n)
        *p++ = tmp[--n];
    *p = '\0';
    return buf;
}

int main(void)
{
    char line[] = "   alpha,beta,,gamma delta ,epsilon  \n";
    char *fields[8];
    char words[] = "the compiler runs on two chips";
    char buf[24];
    const char *parts[] = {"red", "green", "blue", "cyan"};
    static const long numbers[] = {0, 7, -7, 255, 2147483647L, -2147483647L - 1};
    int i, n;
    size_t need;

    char *t = trim(line);
    printf("trimmed [%s] %d\n", t, (int)strlen(t));
    n = split(t, ',', fields, 8);
    for (i = 0; i < n; i++)
        printf("field %d [%s]\n", i, trim(fields[i]));
    reverse_words(words);
    printf("reversed [%s]\n", words);
    to_upper(words);
    printf("upper [%s]\n", words);
    printf("find: %s | %s | %d\n", find("needle in a haystack", "hay"),
           find("abc", "") ? "empty ok" : "?", find("abc", "abd") == NULL);
    need = join(buf, sizeof buf, parts, 4, ", ");
    printf("join [%s] needed %u\n", buf, (unsigned)need);
    need = join(buf, 8, parts, 4, "-");
    printf("join [%s] needed %u\n", buf, (unsigned)need);
    for (i = 0; i < (int)(sizeof numbers / sizeof numbers[0]); i++) {
        char b10[16], b16[16], b2[40];
        // All three results exist before printf prints them, so each call needs its own buffer.
        printf("%ld: %s %s %s\n", numbers[i], itoa_base(numbers[i], b10, 10),
               itoa_base(numbers[i], b16, 16), itoa_base(numbers[i] & 0xff, b2, 2));
    }
    printf("strrchr %s strchr %s\n", strrchr("a/b/c.txt", '/'), strchr("key=value", '='));
    return 0;
}
