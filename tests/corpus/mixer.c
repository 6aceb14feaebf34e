/* Fixed-point audio as DSP code writes it: Q15 samples in int16_t, a
   saturating add, Q15 multiply with rounding, a biquad low-pass filter in
   Q14 coefficients with a 64-bit accumulator, a volume ramp, mixing two
   voices with clipping counts, and peak/RMS meters. Exercises the integer
   promotions of short and unsigned short, arithmetic right shifts of
   negative values and narrowing casts. */
// variant dsplocal: -dsplocal | -dsp
// variant gpulocal: -gpulocal
#include <stdint.h>
#include <stdio.h>

#define Q15_ONE 32767

static int clips;

static int16_t sat16(int32_t v)
{
    if (v > INT16_MAX) { clips++; return INT16_MAX; }
    if (v < INT16_MIN) { clips++; return INT16_MIN; }
    return (int16_t)v;
}

static int16_t q15_mul(int16_t a, int16_t b) { return sat16(((int32_t)a * b + (1 << 14)) >> 15); }
static int16_t q15_add(int16_t a, int16_t b) { return sat16((int32_t)a + b); }

/* A triangle wave of the given period and amplitude. */
static int16_t triangle(unsigned t, unsigned period, int16_t amp)
{
    unsigned phase = t % period, half = period / 2;
    int32_t v = phase < half ? (int32_t)phase * 4 * amp / (int32_t)period - amp
                             : amp - ((int32_t)(phase - half) * 4 * amp / (int32_t)period);
    return (int16_t)v;
}

typedef struct {
    int16_t b0, b1, b2, a1, a2;      /* Q14 */
    int16_t x1, x2, y1, y2;
} biquad;

static int16_t biquad_step(biquad *f, int16_t x)
{
    int64_t acc = (int64_t)f->b0 * x + (int64_t)f->b1 * f->x1 + (int64_t)f->b2 * f->x2
                - (int64_t)f->a1 * f->y1 - (int64_t)f->a2 * f->y2;
    int16_t y = sat16((int32_t)(acc >> 14));
    f->x2 = f->x1; f->x1 = x;
    f->y2 = f->y1; f->y1 = y;
    return y;
}

static uint32_t isqrt(uint32_t v)
{
    uint32_t r = 0, b = 1u << 30;
    while (b > v) b >>= 2;
    while (b) {
        if (v >= r + b) { v -= r + b; r = (r >> 1) + b; } else r >>= 1;
        b >>= 2;
    }
    return r;
}

int main(void)
{
    enum { N = 256 };
    static int16_t out[N];
    biquad lp = {1024, 2048, 1024, -19000, 7000, 0, 0, 0, 0};
    uint16_t gain = 0;                 /* unsigned Q16 ramp */
    int32_t peak = 0;
    uint64_t energy = 0;
    unsigned t, zero_crossings = 0;
    int16_t prev = 0;

    for (t = 0; t < N; t++) {
        int16_t a = triangle(t, 32, 20000), b = triangle(t * 3, 20, 18000);
        int16_t mixed = q15_add(a, b);
        int16_t g = (int16_t)(gain >> 1);          /* Q15 from the Q16 ramp */
        int16_t y = biquad_step(&lp, q15_mul(mixed, g));
        if (gain < 65535 - 512) gain += 512; else gain = 65535;
        out[t] = y;
        if ((y < 0) != (prev < 0)) zero_crossings++;
        prev = y;
        if (y > peak) peak = y;
        if (-y > peak) peak = -y;
        energy += (uint64_t)((int32_t)y * y);
    }
    printf("clips %d peak %ld rms %lu crossings %u\n", clips, (long)peak,
           (unsigned long)isqrt((uint32_t)(energy / N)), zero_crossings);
    for (t = 0; t < N; t += 16)
        printf("%6d%s", out[t], t % 128 == 112 ? "\n" : "");
    printf("q15: %d %d %d %d\n", q15_mul(Q15_ONE, Q15_ONE), q15_mul(-32768, -32768), q15_mul(16384, -16384),
           q15_mul(-1, 1));
    printf("shifts: %d %d %d, promotions: %d %d %d\n", -7 >> 1, (int16_t)-32768 >> 15, (int8_t)-128 >> 3,
           (uint16_t)1 - 2 < 0, (int16_t)40000, (uint8_t)300 + (int8_t)200);
    return 0;
}
