/* Wide literals: L"..." is an array of wchar_t (int, 4 bytes), L'x' a
   wchar_t value, escapes up to 32 bits, narrow and wide pieces joined as
   wide; static and automatic wchar_t arrays initialized by them, and a
   pointer to one. */
// variant dsplocal: -dsplocal | -dsp
#include <stdio.h>
#include <stddef.h>
static const wchar_t ws[] = L"foo";
static const wchar_t joined[] = "ab" L"cd" "e";
static wchar_t sized[6] = L"xy";
static const wchar_t *wp = L"pointer";
static const char narrow[] = "na" "rrow";
int main(void)
{
    const wchar_t local[] = L"local\x263a";
    wchar_t buf[4] = L"ab";
    int i;
    printf("%d %d %d %d\n", (int)sizeof L"fo", (int)sizeof ws, (int)sizeof joined, (int)sizeof "fo");
    printf("%d %d %d\n", (int)L'\400', (int)L'x', (int)L'\xffffffff');
    printf("%d %d\n", (int)L'\x263a', (int)sizeof(L'a'));
    for (i = 0; joined[i]; i++) printf("%d ", (int)joined[i]);
    printf("| ");
    for (i = 0; i < 6; i++) printf("%d ", (int)sized[i]);
    printf("| ");
    for (i = 0; wp[i]; i++) putchar(wp[i]);
    printf(" | %d %d %d", (int)local[5], (int)local[6], (int)buf[3]);
    printf(" | %s %d\n", narrow, (int)ws[2]);
    return 0;
}
