/* The same program as codegen_compare_extremes.c, compiled for dsplocal code. */
// tarn: -dsplocal
// tarnsim: -dsp
#include "codegen_compare_extremes.c"
