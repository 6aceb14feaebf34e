/* The same program as codegen_compares_locals.c, compiled for dsplocal code. */
// tarn: -dsplocal
// tarnsim: -dsp
#include "codegen_compares_locals.c"
