/* String and memory functions (string.h, strdup is in malloc.c). They
   work for any alignment in main memory (local RAM has no byte accesses);
   memcpy, memmove and memset move whole longs where both ends allow. */
#include <errno.h>
#include <stddef.h>
#include <string.h>

#define LONG_ALIGNED(p) (((size_t)(p) & 3) == 0)

void *memcpy(void *dest, const void *src, size_t n)
{
    unsigned char *d = dest;
    const unsigned char *s = src;
    /* Longs are possible only when both addresses have the same low two bits; then aligning d
       aligns s too. From 0x1001 and 0x2005, three single bytes reach 0x1004 and 0x2008. */
    if ((((size_t)d ^ (size_t)s) & 3) == 0) {
        while (n && !LONG_ALIGNED(d)) {
            *d++ = *s++;
            n--;
        }
        for (; n >= 4; n -= 4, d += 4, s += 4)
            *(unsigned long *)d = *(const unsigned long *)s;
    }
    /* Copies the last 0 to 3 bytes, or the whole block when the alignments differ. */
    while (n--)
        *d++ = *s++;
    return dest;
}

void *memmove(void *dest, const void *src, size_t n)
{
    unsigned char *d = dest;
    const unsigned char *s = src;
    if (d == s || n == 0)
        return dest;
    /* memmove relies on memcpy going upwards. Its long moves need addresses a multiple of 4 apart,
       so with d below s a long store cannot reach source bytes still unread. */
    if (d < s)
        return memcpy(dest, src, n); /* copies upwards, so overlap is safe */
    /* With dest above src, copying from the end reads each overlapped byte before it is
       overwritten. */
    d += n;
    s += n;
    while (n--)
        *--d = *--s;
    return dest;
}

void *memset(void *dest, int c, size_t n)
{
    unsigned char *d = dest;
    /* The cast keeps a negative c from setting the upper bits, which the doubling below relies on:
       0xAB becomes 0xABAB, then 0xABABABAB. */
    unsigned long fill = (unsigned char)c;
    while (n && !LONG_ALIGNED(d)) {
        *d++ = (unsigned char)c;
        n--;
    }
    fill |= fill << 8;
    fill |= fill << 16;
    for (; n >= 4; n -= 4, d += 4)
        *(unsigned long *)d = fill;
    while (n--)
        *d++ = (unsigned char)c;
    return dest;
}

int memcmp(const void *a, const void *b, size_t n)
{
    /* Bytes compare as unsigned, so 0x80 ranks above 0x7F even where char is signed. */
    const unsigned char *x = a, *y = b;
    for (; n; n--, x++, y++)
        if (*x != *y)
            return *x < *y ? -1 : 1;
    return 0;
}

void *memchr(const void *s, int c, size_t n)
{
    const unsigned char *p = s;
    for (; n; n--, p++)
        if (*p == (unsigned char)c)
            return (void *)p;
    return 0;
}

size_t strlen(const char *s)
{
    const char *p = s;
    while (*p)
        p++;
    return (size_t)(p - s);
}

int strcmp(const char *a, const char *b)
{
    const unsigned char *x = (const unsigned char *)a, *y = (const unsigned char *)b;
    while (*x && *x == *y) {
        x++;
        y++;
    }
    /* The loop stops at the first difference or the common end. A string that is a prefix of the
       other ranks lower, as its 0 is the smallest byte. */
    return *x == *y ? 0 : *x < *y ? -1 : 1;
}

int strncmp(const char *a, const char *b, size_t n)
{
    const unsigned char *x = (const unsigned char *)a, *y = (const unsigned char *)b;
    for (; n; n--, x++, y++) {
        if (*x != *y)
            return *x < *y ? -1 : 1;
        if (!*x)
            return 0;
    }
    return 0;
}

char *strcpy(char *dest, const char *src)
{
    char *d = dest;
    while ((*d++ = *src++) != 0)
        ;
    return dest;
}

char *strncpy(char *dest, const char *src, size_t n)
{
    char *d = dest;
    for (; n && *src; n--)
        *d++ = *src++;
    /* Fills the rest of the n bytes with zeros. When src has n or more characters nothing is left
       to fill, and dest gets no terminator. */
    for (; n; n--)
        *d++ = 0;
    return dest;
}

char *strcat(char *dest, const char *src)
{
    strcpy(dest + strlen(dest), src);
    return dest;
}

char *strncat(char *dest, const char *src, size_t n)
{
    char *d = dest + strlen(dest);
    /* n limits only the characters taken from src; the terminator comes on top, so dest needs room
       for one more byte. */
    for (; n && *src; n--)
        *d++ = *src++;
    *d = 0;
    return dest;
}

char *strchr(const char *s, int c)
{
    for (;; s++) {
        /* Testing for a match before the end lets c equal to 0 find the terminator; strrchr keeps
           the same order. */
        if (*s == (char)c)
            return (char *)s;
        if (!*s)
            return 0;
    }
}

char *strrchr(const char *s, int c)
{
    const char *found = 0;
    for (;; s++) {
        if (*s == (char)c)
            found = s;
        if (!*s)
            return (char *)found;
    }
}

size_t strnlen(const char *s, size_t max)
{
    size_t n = 0;
    /* The bound is tested first, so s[max] is not read. */
    while (n < max && s[n])
        n++;
    return n;
}

/* The C locale orders strings by their bytes. */
int strcoll(const char *a, const char *b)
{
    return strcmp(a, b);
}

size_t strxfrm(char *dest, const char *src, size_t n)
{
    size_t len = strlen(src);
    /* When the result does not fit, dest is left untouched; a return value of n or more tells the
       caller so. */
    if (len < n)
        memcpy(dest, src, len + 1);
    return len;
}

char *strstr(const char *haystack, const char *needle)
{
    size_t n = strlen(needle);
    if (!n)
        return (char *)haystack;
    /* The needle is not empty here, so strchr cannot stop at the terminator and haystack++ stays
       within the string. */
    for (; (haystack = strchr(haystack, *needle)) != 0; haystack++)
        if (!strncmp(haystack, needle, n))
            return (char *)haystack;
    return 0;
}

/* 1 when c (not 0) occurs in set. */
static int in_set(int c, const char *set)
{
    for (; *set; set++)
        if (*set == (char)c)
            return 1;
    return 0;
}

size_t strspn(const char *s, const char *accept)
{
    size_t n = 0;
    /* in_set must not be given the terminator, so s[n] is tested first. */
    while (s[n] && in_set(s[n], accept))
        n++;
    return n;
}

size_t strcspn(const char *s, const char *reject)
{
    size_t n = 0;
    while (s[n] && !in_set(s[n], reject))
        n++;
    return n;
}

char *strpbrk(const char *s, const char *accept)
{
    s += strcspn(s, accept);
    return *s ? (char *)s : 0;
}

char *strtok(char *s, const char *delim)
{
    /* Where the next call with a null s resumes; 0 once the string is used up. All callers share
       it, so two strings cannot be split in turns. */
    static char *rest;
    char *token;
    if (!s)
        s = rest;
    if (!s)
        return 0;
    /* Skips a whole run of delimiters, so empty fields yield no token: "a,,b" split at "," gives
       a, then b. */
    s += strspn(s, delim);
    if (!*s) {
        rest = 0;
        return 0;
    }
    token = s;
    s += strcspn(s, delim);
    /* Overwrites the delimiter with a 0, so the string must be writable. A token ending at the
       terminator leaves nothing to resume from. */
    if (*s)
        *s++ = 0;
    else
        s = 0;
    rest = s;
    return token;
}

static const struct {
    int number;
    const char *text;
} error_texts[] = {
    {0, "Success"},
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {EIO, "Input/output error"},
    {EBADF, "Bad file descriptor"},
    {EAGAIN, "Resource temporarily unavailable"},
    {ENOMEM, "Cannot allocate memory"},
    {EACCES, "Permission denied"},
    {EEXIST, "File exists"},
    {EINVAL, "Invalid argument"},
    {ENOSPC, "No space left on device"},
    {EDOM, "Numerical argument out of domain"},
    {ERANGE, "Numerical result out of range"},
    {ENOSYS, "Function not implemented"},
    {EILSEQ, "Invalid or incomplete multibyte or wide character"},
};

/* Other numbers give "Unknown error N" in a buffer the next call reuses. */
char *strerror(int errnum)
{
    /* Holds the longest case: 14 characters of text, a minus sign, 10 digits and the terminator
       make 26. */
    static char unknown[32];
    char digits[12];
    /* Unsigned negation also covers the most negative int, whose magnitude int cannot hold. */
    unsigned long v = errnum < 0 ? 0 - (unsigned long)errnum : (unsigned long)errnum;
    size_t i, n = 0, len;
    for (i = 0; i < sizeof error_texts / sizeof error_texts[0]; i++)
        if (error_texts[i].number == errnum)
            return (char *)error_texts[i].text;
    /* Digits come out lowest first and are copied back in reverse below; the do loop gives at
       least one. */
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    strcpy(unknown, "Unknown error ");
    len = strlen(unknown);
    if (errnum < 0)
        unknown[len++] = '-';
    while (n)
        unknown[len++] = digits[--n];
    unknown[len] = 0;
    return unknown;
}
