/* Under -short-push a char or short argument on the stack lies in the
   first bytes of its slot, where the callee reads it; the caller must not
   store it as a whole long word (its value would then lie in the last
   bytes). The ninth and later arguments travel on the stack. */
// tarn: -short-push
long seen[4];

long p(int a, int b, int c, int d, int e, int f, int g, int h, signed char i, short j, char k,
       int l)
{
    seen[0] = i;
    seen[1] = j;
    seen[2] = k;
    seen[3] = l;
    return a + b + c + d + e + f + g + h;
}

int main(void)
{
    long r = p(1, 2, 3, 4, 5, 6, 7, 8, -128, 32767, 'A', 77);
    if (r != 36) return 1;
    if (seen[0] != -128) return 2;
    if (seen[1] != 32767) return 3;
    if (seen[2] != 'A') return 4;
    if (seen[3] != 77) return 5;
    return 0;
}
