/* math.h: declarations only. The target has no floating-point
   arithmetic, and the run-time library does not define these functions;
   the header lets portable sources compile when they do not call them. */
#ifndef _MATH_H
#define _MATH_H

double fabs(double x);
double floor(double x);
double ceil(double x);
double sqrt(double x);
double pow(double x, double y);
double exp(double x);
double log(double x);
double log10(double x);
double sin(double x);
double cos(double x);
double tan(double x);
double atan(double x);
double atan2(double y, double x);
double fmod(double x, double y);
double ldexp(double x, int e);
double frexp(double x, int *e);
double modf(double x, double *ip);

#endif
