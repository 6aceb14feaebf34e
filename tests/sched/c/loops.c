/* Array loops, shifts, a division and a remainder, printed through putchar
   only: compiled by tarn for the scheduler's execution check. */
int putchar(int c);

static int data[16] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};

static void hex(unsigned v)
{
    int i;
    for (i = 28; i >= 0; i -= 4)
        putchar("0123456789ABCDEF"[(v >> i) & 15]);
    putchar('\n');
}

int main(void)
{
    unsigned s = 0, x = 0;
    int i;
    for (i = 0; i < 16; i++) {
        s += data[i] * data[i];
        x ^= data[i] << (i & 7);
    }
    hex(s);
    hex(x);
    hex(s / 7);
    hex(x % 13);
    return 0;
}
