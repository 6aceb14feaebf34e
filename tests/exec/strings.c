/* String literals and the string functions: escapes (octal, hex, the
   named ones), adjacent literals joined, sizeof of literals and of arrays
   they initialize, indexing a literal, literals as pointers, writable
   copies, and the run-time's string and memory functions. */
// variant dsplocal: -dsplocal | -dsp
#include <string.h>
#include "check.h"

static const char *const words[] = {"alpha", "beta", "", "gamma delta"};

static int count_char(const char *s, char c)
{
    int n = 0;
    while (*s)
        n += *s++ == c;
    return n;
}

static void literals(void)
{
    const char *p = "hello";
    char copy[] = "hello";
    char esc[] = "\a\b\f\n\r\t\v\\\'\"\?\0x";
    const char *hex = "\x41\x7f\xff\101\0101";

    EQ(sizeof "hello", 6);
    EQ(sizeof copy, 6);
    EQ(sizeof esc, 14);
    EQ(strlen(p), 5);
    EQ("hello"[1], 'e');
    EQ(*("abc" + 2), 'c');
    EQ(p[5], 0);
    EQ(esc[0], 7); EQ(esc[1], 8); EQ(esc[2], 12); EQ(esc[3], 10); EQ(esc[4], 13);
    EQ(esc[5], 9); EQ(esc[6], 11); EQ(esc[7], '\\'); EQ(esc[8], 39); EQ(esc[9], 34);
    EQ(esc[10], '?'); EQ(esc[11], 0); EQ(esc[12], 'x');
    EQ(hex[0], 'A'); EQ(hex[1], 127); EQ(hex[2], -1); EQ(hex[3], 'A');
    EQ(hex[4], 8); EQ(hex[5], '1');      /* octal takes at most three digits */
    EQ((unsigned char)hex[2], 255);
    EQ(sizeof("con" "cat" "enated"), 13);
    EQ(strcmp("con" "cat", "concat"), 0);
    copy[0] = 'j';
    EQ(strcmp(copy, "jello"), 0);
    EQ(strcmp(p, "hello"), 0);       /* the literal itself is untouched */
    EQ(count_char("mississippi", 's'), 4);
    EQ(strlen(words[3]), 11);
    EQ(words[2][0], 0);
    EQ(sizeof words / sizeof words[0], 4);
    EQ('\377', -1);
    EQ('\x7f', 127);
}

static void library(void)
{
    char buf[32], other[32];
    const char *s = "the quick brown fox";

    EQ(strlen(""), 0);
    CHECK(strcmp("abc", "abd") < 0);
    CHECK(strcmp("abd", "abc") > 0);
    CHECK(strcmp("ab", "abc") < 0);
    CHECK(strcmp("\xff", "a") > 0);    /* compared as unsigned char */
    EQ(strncmp("abcdef", "abcxyz", 3), 0);
    CHECK(strncmp("abcdef", "abcxyz", 4) < 0);
    strcpy(buf, "foo");
    strcat(buf, "bar");
    EQ(strcmp(buf, "foobar"), 0);
    EQ(strlen(buf), 6);
    EQ(strchr(s, 'q') - s, 4);
    EQ(strrchr(s, 'o') - s, 17);
    CHECK(strchr(s, 'z') == 0);
    CHECK(strchr(s, 0) == s + strlen(s));
    memset(buf, 'x', sizeof buf);
    strncpy(buf, "ab", 5);
    EQ(buf[1], 'b'); EQ(buf[2], 0); EQ(buf[4], 0); EQ(buf[5], 'x');
    memcpy(other, s, 20);
    EQ(memcmp(other, s, 20), 0);
    other[3] = '_';
    CHECK(memcmp(other, s, 20) != 0);
    memcpy(buf, "0123456789", 11);
    memmove(buf + 2, buf, 5);          /* overlapping, forwards */
    EQ(strcmp(buf, "0101234789"), 0);
    memmove(buf, buf + 3, 6);          /* overlapping, backwards */
    EQ(strcmp(buf, "1234784789"), 0);
    printf("%s|%s|%s|%s\n", words[0], words[1], words[2], words[3]);
    puts("puts adds a newline");
}

int main(void)
{
    literals();
    library();
    return done("strings");
}
