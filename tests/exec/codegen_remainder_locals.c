/* Unsigned remainder in hardware (-hwmodu), large divisors included, and
   signed division. Expected output from the host compiler. */
// tarn: -hwmodu
int putchar(int c);
void phex(unsigned v) { int k; k = 28; while (k >= 0) { int d; d = (v >> k) & 15; putchar(d < 10 ? '0' + d : 'a' + d - 10); k = k - 4; } putchar(' '); }
int main(void) {
    unsigned v[12]; int i, j;
    v[0] = 0; v[1] = 1; v[2] = 2; v[3] = 5; v[4] = 7; v[5] = 100; v[6] = 0x7fffffff; v[7] = 0x80000000u;
    v[8] = 0x80000001u; v[9] = 0x80000010u; v[10] = 0xfffffffeu; v[11] = 0xffffffffu;
    for (i = 0; i < 12; i++) { for (j = 1; j < 12; j++) { phex(v[i] % v[j]); phex(v[i] / v[j]); } putchar('\n'); }
    for (i = 0; i < 12; i++) { int a, b; a = (int)v[i]; b = (int)v[(i + 5) % 12] | 1; phex(a / b); phex(a % b); phex(a * b); }
    putchar('\n');
    return 0;
}
