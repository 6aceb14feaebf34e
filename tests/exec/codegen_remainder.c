/* Unsigned remainder in hardware for every kind of divisor, including
   those above 2^31 where the remainder register needs the quotient's
   low bit to be read right. */
// tarn: -hwmodu
int printf(const char *format, ...);

unsigned values[] = {0u, 1u, 2u, 5u, 7u, 100u, 0x7fffffffu, 0x80000000u, 0x80000001u,
                     0x80000010u, 0xfffffffeu, 0xffffffffu};

int main(void)
{
    int i, j;
    for (i = 0; i < 12; i++) {
        for (j = 1; j < 12; j++) printf("%u ", values[i] % values[j]);
        printf("\n");
    }
    return 0;
}
