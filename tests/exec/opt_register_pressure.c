/* Register pressure without the optimizer's other passes (-O=1 assigns
   registers but removes no dead initial value): a function whose locals
   are all initialised at the top and written again inside one nested
   expression (the initial values are dead, so they must not hold
   registers up to the real writes), and a function that keeps 24 values
   live across 64-bit negations and comparisons in the arms of ?: and &&,
   where the code generator must still find its temporary registers. */
// variant O1: -O=1
// variant O3: -O=3
#include <stdio.h>

static int dead_initial_values(int a, long long ll)
{
    int t0 = 0; int t1 = 0; int t2 = 0; int t3 = 0; int t4 = 0; int t5 = 0; int t6 = 0; int t7 = 0; int t8 = 0; int t9 = 0; int t10 = 0; int t11 = 0; int t12 = 0; int t13 = 0; int t14 = 0; int t15 = 0; int t16 = 0; int t17 = 0; int t18 = 0; int t19 = 0; int t20 = 0; int t21 = 0; int t22 = 0; int t23 = 0;
    int r = (t23 = (t22 = (t21 = (t20 = (t19 = (t18 = (t17 = (t16 = (t15 = (t14 = (t13 = (t12 = (t11 = (t10 = (t9 = (t8 = (t7 = (t6 = (t5 = (t4 = (t3 = (t2 = (t1 = (t0 = ((ll ? 0 : -ll) && a) + 0, t0 ^ a) + 1, t1 ^ a) + 2, t2 ^ a) + 3, t3 ^ a) + 4, t4 ^ a) + 5, t5 ^ a) + 6, t6 ^ a) + 7, t7 ^ a) + 8, t8 ^ a) + 9, t9 ^ a) + 10, t10 ^ a) + 11, t11 ^ a) + 12, t12 ^ a) + 13, t13 ^ a) + 14, t14 ^ a) + 15, t15 ^ a) + 16, t16 ^ a) + 17, t17 ^ a) + 18, t18 ^ a) + 19, t19 ^ a) + 20, t20 ^ a) + 21, t21 ^ a) + 22, t22 ^ a) + 23, t23 ^ a);
    return r + t0 + t1 + t2 + t3 + t4 + t5 + t6 + t7 + t8 + t9 + t10 + t11 + t12 + t13 + t14 + t15 + t16 + t17 + t18 + t19 + t20 + t21 + t22 + t23;
}

static int live_across_wide_operations(int a, int b, long long ll, long long mm)
{
    int t0 = a ^ 0;
    int t1 = a ^ 1;
    int t2 = a ^ 2;
    int t3 = a ^ 3;
    int t4 = a ^ 4;
    int t5 = a ^ 5;
    int t6 = a ^ 6;
    int t7 = a ^ 7;
    int t8 = a ^ 8;
    int t9 = a ^ 9;
    int t10 = a ^ 10;
    int t11 = a ^ 11;
    int t12 = a ^ 12;
    int t13 = a ^ 13;
    int t14 = a ^ 14;
    int t15 = a ^ 15;
    int t16 = a ^ 16;
    int t17 = a ^ 17;
    int t18 = a ^ 18;
    int t19 = a ^ 19;
    int t20 = a ^ 20;
    int t21 = a ^ 21;
    int t22 = a ^ 22;
    int t23 = a ^ 23;
    int r = (ll ? (ll < mm) : (mm < ll)) && a;
    r += (a ? ll : mm) < (b ? mm : ll);
    r += (ll ? ll : mm) == (mm ? mm : ll);
    long long q = ll < mm ? -ll : -mm;
    r += (int)(q >> 3) + (int)(q >> 35);
    return r + t0 + t1 + t2 + t3 + t4 + t5 + t6 + t7 + t8 + t9 + t10 + t11 + t12 + t13 + t14 + t15 + t16 + t17 + t18 + t19 + t20 + t21 + t22 + t23;
}

int main(void)
{
    static const long long wide[] = {0, 5, -7, 0x123456789LL, -0x7fffffffffffffffLL, 1LL << 40};
    for (int i = 0; i < 6; i++) {
        long long x = wide[i], y = wide[5 - i];
        printf("%d %d\n", dead_initial_values(i * 3 - 4, x),
               live_across_wide_operations(i - 2, 3 - i, x, y));
    }
    return 0;
}
