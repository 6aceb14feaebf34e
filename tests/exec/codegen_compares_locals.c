/* Relational operators at the extremes of int, unsigned, long long, signed
   char and short, on values assigned at run time. Expected output from
   the host compiler. */
int putchar(int c);
void rel(int a, int b) {
    putchar('0' + (a < b)); putchar('0' + (a <= b)); putchar('0' + (a > b));
    putchar('0' + (a >= b)); putchar('0' + (a == b)); putchar('0' + (a != b));
    putchar(' ');
}
/* Only the four ordering operators are printed, so a cell has four digits: 1100 for below, 0101
   for equal, 0011 for above. */
void relu(unsigned a, unsigned b) {
    putchar('0' + (a < b)); putchar('0' + (a <= b)); putchar('0' + (a > b));
    putchar('0' + (a >= b)); putchar(' ');
}
void rell(long long a, long long b) {
    putchar('0' + (a < b)); putchar('0' + (a <= b)); putchar('0' + (a > b));
    putchar('0' + (a >= b)); putchar('0' + (a == b)); putchar(' ');
}
/* Both operands are promoted to int before the compare. The second digit tests a against a
   constant and ignores b, so it stays the same along a row: 1 for 127, 0 for -128 and 0. */
void relc(signed char a, short b) {
    putchar('0' + (a < b)); putchar('0' + (a > 5)); putchar(' ');
}
int main(void) {
    int v[5]; unsigned u[4]; long long w[4]; signed char c[3]; short s[3];
    int i, j;
    v[0] = -2147483647 - 1; v[1] = -1; v[2] = 0; v[3] = 1; v[4] = 2147483647;
    u[0] = 0; u[1] = 1; u[2] = 0x80000000u; u[3] = 0xffffffffu;
    /* w[0] and w[2] both have a zero lower half, and w[1] and w[3] both have 0xffffffff there, so
       these pairs are ordered by the signed upper halves alone. */
    w[0] = -9223372036854775807LL - 1; w[1] = -1; w[2] = 4294967296LL; w[3] = 9223372036854775807LL;
    c[0] = -128; c[1] = 0; c[2] = 127; s[0] = -32768; s[1] = 5; s[2] = 32767;
    for (i = 0; i < 5; i++) { for (j = 0; j < 5; j++) rel(v[i], v[j]); putchar('\n'); }
    for (i = 0; i < 4; i++) { for (j = 0; j < 4; j++) relu(u[i], u[j]); putchar('\n'); }
    for (i = 0; i < 4; i++) { for (j = 0; j < 4; j++) rell(w[i], w[j]); putchar('\n'); }
    for (i = 0; i < 3; i++) { for (j = 0; j < 3; j++) relc(c[i], s[j]); putchar('\n'); }
    return 0;
}
