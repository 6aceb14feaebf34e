/* char and short temporaries that carry a loaded value to conversions and
   stores inside one block, which the register allocator keeps in
   registers: signed and unsigned, negative values and values with the top
   bit set, converted to int, to the other signedness and to a wider narrow
   type, and stored through pointers and to a static. */
#include <stdio.h>

static signed char sc[] = {0, 1, -1, 127, -128, 0x55};
static unsigned char uc[] = {0, 1, 255, 127, 128, 0xAA, 0};
static short ss[] = {0, -1, 32767, -32768, 300, -300};
static unsigned short us[] = {0, 65535, 32767, 32768, 300, 0xBEEF};
static char copy[6];
static short wide[6];
static unsigned char last;

int main(void)
{
    int i, sum = 0;
    unsigned c;
    for (i = 0; i < 6; i++) {
        signed char a = sc[i];
        unsigned char b = uc[i];
        short d = ss[i];
        unsigned short e = us[i];
        sum = sum * 3 + a + b + d + e + (unsigned char)a + (signed char)b + (short)e;
        copy[i] = a;
        wide[i] = b;
        last = b;
    }
    printf("%d %d %d %u\n", sum, copy[2] + copy[4], wide[2] + wide[4], last);
    for (i = 0; i < 7 && ((c = (unsigned char)uc[i]) != 0 || i == 0); i++) sum += (int)c * (i + 1);
    printf("%d %d\n", sum, i);
    return 0;
}
