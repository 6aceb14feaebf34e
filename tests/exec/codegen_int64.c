/* long long arithmetic: carries between the words, multiplication,
   division and remainder with both signs, shifts by constants and by
   variables. */
int printf(const char *format, ...);

long long values[] = {0LL, 1LL, -1LL, 0xffffffffLL, 0x100000000LL, 0x123456789abcdefLL,
                      -0x123456789abcdefLL, 1000000007LL, -9223372036854775807LL};
int counts[] = {0, 1, 4, 31, 32, 33, 63};

int main(void)
{
    int i, j;
    for (i = 0; i < 9; i++) {
        for (j = 0; j < 9; j++) {
            long long a = values[i], b = values[j];
            /* The unsigned copies let sums, differences and products wrap modulo 2^64, where
               signed overflow would be undefined. */
            unsigned long long ua = a, ub = b;
            printf("%llx %llx %llx", ua + ub, ua - ub, ua * ub);
            /* Lines for a zero divisor, and for -9223372036854775807 by -1, end after the three
               wrapped results. */
            if (b != 0 && !(b == -1 && a < -9223372036854775806LL))
                printf(" %lld %lld %llu %llu", a / b, a % b, ua / ub, ua % ub);
            printf("\n");
        }
    }
    for (i = 0; i < 9; i++) {
        for (j = 0; j < 7; j++) {
            unsigned long long u = values[i];
            /* Left shifts use the unsigned copy because shifting a negative value left is
               undefined. The two right shifts differ for negative values: -1 by 63 gives 1
               unsigned, but stays all ones when the sign is copied in. */
            printf("%llx %llx %llx ", u << counts[j], u >> counts[j], (unsigned long long)(values[i] >> counts[j]));
        }
        printf("%llx %llx\n", (unsigned long long)values[i] << 12, (unsigned long long)(values[i] >> 40));
    }
    return 0;
}
