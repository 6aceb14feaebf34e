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

#endif
