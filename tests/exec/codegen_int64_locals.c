/* long long addition, subtraction, multiplication, division, remainder
   and shifts on values assigned at run time, printed in hexadecimal.
   Expected output from the host compiler. */
int putchar(int c);
void phex(unsigned long long v) {
    int k; k = 60;
    while (k >= 0) { int d; d = (int)((v >> k) & 15); putchar(d < 10 ? '0' + d : 'a' + d - 10); k = k - 4; }
    putchar(' ');
}
int main(void) {
    long long v[9]; int c[7]; int i, j;
    v[0] = 0; v[1] = 1; v[2] = -1; v[3] = 0xffffffffLL; v[4] = 0x100000000LL; v[5] = 0x123456789abcdefLL;
    v[6] = -0x123456789abcdefLL; v[7] = 1000000007LL; v[8] = -9223372036854775807LL;
    c[0] = 0; c[1] = 1; c[2] = 4; c[3] = 31; c[4] = 32; c[5] = 33; c[6] = 63;
    for (i = 0; i < 9; i++) {
        for (j = 0; j < 9; j++) {
            long long a, b; unsigned long long ua, ub;
            a = v[i]; b = v[j]; ua = a; ub = b;
            phex(ua + ub); phex(ua - ub); phex(ua * ub);
            if (b != 0) { phex(a / b); phex(a % b); phex(ua / ub); phex(ua % ub); }
            putchar('\n');
        }
        for (j = 0; j < 7; j++) { unsigned long long u; u = v[i]; phex(u << c[j]); phex(u >> c[j]); phex(v[i] >> c[j]); }
        phex((unsigned long long)v[i] << 12); phex(v[i] >> 40); putchar('\n');
    }
    return 0;
}
