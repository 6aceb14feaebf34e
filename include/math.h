/* math.h: the target has no floating-point arithmetic and the run-time
   library has none of these functions. Including the header works, so
   portable sources that do not use them compile; a call of one of them is
   a compile-time error ("no floating-point arithmetic on this target")
   through the "nofloat" attribute, not a link failure. */
#ifndef _MATH_H
#define _MATH_H

#define __NOFLOAT __vattr("nofloat()")

double __NOFLOAT fabs(double x);
double __NOFLOAT floor(double x);
double __NOFLOAT ceil(double x);
double __NOFLOAT sqrt(double x);
double __NOFLOAT exp(double x);
double __NOFLOAT log(double x);
double __NOFLOAT log10(double x);
double __NOFLOAT sin(double x);
double __NOFLOAT cos(double x);
double __NOFLOAT tan(double x);
double __NOFLOAT asin(double x);
double __NOFLOAT acos(double x);
double __NOFLOAT atan(double x);
double __NOFLOAT sinh(double x);
double __NOFLOAT cosh(double x);
double __NOFLOAT tanh(double x);
double __NOFLOAT fmod(double x, double y);
double __NOFLOAT ldexp(double x, int e);
double __NOFLOAT frexp(double x, int *e);
double __NOFLOAT modf(double x, double *ip);
double __NOFLOAT atan2(double y, double x);
double __NOFLOAT pow(double x, double y);

/* C99 */
double __NOFLOAT cbrt(double x);
double __NOFLOAT exp2(double x);
double __NOFLOAT expm1(double x);
double __NOFLOAT log2(double x);
double __NOFLOAT log1p(double x);
double __NOFLOAT hypot(double x, double y);
double __NOFLOAT round(double x);
double __NOFLOAT trunc(double x);
double __NOFLOAT rint(double x);
double __NOFLOAT nearbyint(double x);
long __NOFLOAT lround(double x);
long __NOFLOAT lrint(double x);
double __NOFLOAT fmin(double x, double y);
double __NOFLOAT fmax(double x, double y);
double __NOFLOAT fdim(double x, double y);
double __NOFLOAT fma(double x, double y, double z);
double __NOFLOAT copysign(double x, double y);
double __NOFLOAT remainder(double x, double y);
double __NOFLOAT asinh(double x);
double __NOFLOAT acosh(double x);
double __NOFLOAT atanh(double x);
float __NOFLOAT fabsf(float x);
float __NOFLOAT floorf(float x);
float __NOFLOAT ceilf(float x);
float __NOFLOAT sqrtf(float x);
float __NOFLOAT expf(float x);
float __NOFLOAT logf(float x);
float __NOFLOAT log10f(float x);
float __NOFLOAT sinf(float x);
float __NOFLOAT cosf(float x);
float __NOFLOAT tanf(float x);
float __NOFLOAT asinf(float x);
float __NOFLOAT acosf(float x);
float __NOFLOAT atanf(float x);
float __NOFLOAT sinhf(float x);
float __NOFLOAT coshf(float x);
float __NOFLOAT tanhf(float x);
float __NOFLOAT roundf(float x);
float __NOFLOAT truncf(float x);
float __NOFLOAT powf(float x, float y);
float __NOFLOAT atan2f(float y, float x);
float __NOFLOAT fmodf(float x, float y);

#endif
