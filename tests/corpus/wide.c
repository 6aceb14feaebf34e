/* Wide literals in portable code: wchar_t strings and characters, their
   sizes, escapes beyond a byte, universal character names and UTF-8
   source text in wide strings, concatenation of narrow and wide pieces,
   a hand-written wide strlen and compare, and conversion of a wide string
   to UTF-8 bytes printed in hex. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdio.h>
#include <stddef.h>

static size_t wlen(const wchar_t *s)
{
    size_t n = 0;
    while (s[n])
        n++;
    return n;
}

static int wcmp(const wchar_t *a, const wchar_t *b)
{
    while (*a && *a == *b)
        a++, b++;
    return (*a > *b) - (*a < *b);
}

/* Encodes one code point as UTF-8; returns the byte count. */
static int utf8(unsigned long c, unsigned char *out)
{
    if (c < 0x80) {
        out[0] = (unsigned char)c;
        return 1;
    }
    if (c < 0x800) {
        out[0] = (unsigned char)(0xc0 | c >> 6);
        out[1] = (unsigned char)(0x80 | (c & 0x3f));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = (unsigned char)(0xe0 | c >> 12);
        out[1] = (unsigned char)(0x80 | (c >> 6 & 0x3f));
        out[2] = (unsigned char)(0x80 | (c & 0x3f));
        return 3;
    }
    out[0] = (unsigned char)(0xf0 | c >> 18);
    out[1] = (unsigned char)(0x80 | (c >> 12 & 0x3f));
    out[2] = (unsigned char)(0x80 | (c >> 6 & 0x3f));
    out[3] = (unsigned char)(0x80 | (c & 0x3f));
    return 4;
}

static void dump(const char *what, const wchar_t *s)
{
    unsigned char b[4];
    printf("%s (%u):", what, (unsigned)wlen(s));
    for (; *s; s++) {
        int i, n = utf8((unsigned long)*s, b);
        printf(" ");
        for (i = 0; i < n; i++)
            printf("%02x", b[i]);
    }
    printf("\n");
}

static const wchar_t greeting[] = L"gr\u00fc\xdf dich";
static const wchar_t *const words[] = {L"alpha", L"\x3b1\x3b2\x3b3", L"z\x10348", L""};

int main(void)
{
    const wchar_t ws[] = L"foo";
    wchar_t buf[8] = L"ab";
    wchar_t c = L'\400';
    int i;

    printf("sizeof L\"fo\" %u, sizeof ws %u, sizeof L'x' %u\n", (unsigned)sizeof L"fo",
           (unsigned)sizeof ws, (unsigned)sizeof L'x');
    printf("L'\\400' %d, L'a' %d, L'\\xffff' %ld\n", (int)c, (int)L'a', (long)L'\xffff');
    dump("greeting", greeting);
    dump("source", L"grüß €");
    for (i = 0; i < 4; i++)
        dump("word", words[i]);
    dump("joined", L"ab" "cd" L"\x263a");
    dump("joined2", "narrow " L"wide");
    printf("sizeof joined %u\n", (unsigned)sizeof("ab" L"cd"));
    buf[2] = L'c';
    buf[3] = 0x20ac;
    dump("buf", buf);
    printf("cmp %d %d %d\n", wcmp(L"abc", L"abd"), wcmp(ws, L"foo"), wcmp(L"\x100", L"\xff"));
    return 0;
}
