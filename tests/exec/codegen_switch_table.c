/* Switches dense enough for a dispatch table at full optimization: cases
   from 0, from a negative value and from a large one, gaps that go to the
   default, a switch without a default, fall-through between cases, an
   unsigned switch whose out-of-range values wrap below the smallest case,
   and a switch inside a loop that also breaks out of the loop. Every value
   around and inside each range is tried. */
// variant gpulocal: -gpulocal
#include <stdio.h>

static int from_zero(int v)
{
    switch (v) {
    case 0: return 10;
    case 1: return 11;
    case 2: return 12;
    case 3: return 13;
    case 5: return 15;
    case 6: return 16;
    default: return -1;
    }
}

static int negative(int v)
{
    int r = 0;
    switch (v) {
    case -3: r += 1; /* fall through */
    case -2: r += 2; break;
    case -1: r += 4; break;
    case 0: r += 8; /* fall through */
    case 1: r += 16; break;
    case 2: r += 32; break;
    }
    return r;
}

static unsigned large(unsigned v)
{
    switch (v) {
    case 0x7FFFFFF0u: return 1;
    case 0x7FFFFFF1u: return 2;
    case 0x7FFFFFF3u: return 3;
    case 0x7FFFFFF4u: return 4;
    case 0x7FFFFFF5u: return 5;
    default: return 0;
    }
}

static int wraps(unsigned v)
{
    switch (v) {
    case 100: return 'a';
    case 101: return 'b';
    case 102: return 'c';
    case 103: return 'd';
    case 104: return 'e';
    }
    return '-';
}

static int in_loop(const signed char *p)
{
    int s = 0;
    for (;; p++) {
        switch (*p) {
        case 'a': s += 1; break;
        case 'b': s += 20; break;
        case 'c': s *= 3; break;
        case 'd': s -= 7; break;
        case 'e': continue;
        case 'f': goto done;
        default: s ^= 0x55; break;
        }
        s += 1000;
    }
done:
    return s;
}

int main(void)
{
    int i;
    for (i = -3; i < 9; i++) printf("%d ", from_zero(i));
    printf("| %d %d\n", from_zero(-2147483647 - 1), from_zero(2147483647));
    for (i = -6; i < 5; i++) printf("%d ", negative(i));
    printf("\n");
    for (i = -2; i < 8; i++) printf("%u ", large(0x7FFFFFF0u + (unsigned)i));
    printf("%u %u\n", large(0u), large(0xFFFFFFFFu));
    for (i = 97; i < 107; i++) printf("%c", wraps((unsigned)i));
    printf("%c%c\n", wraps(0u), wraps(100u - 0xFFFFFFFFu));
    printf("%d %d\n", in_loop((const signed char *)"abcadexbf"), in_loop((const signed char *)"\x80zf"));
    return 0;
}
