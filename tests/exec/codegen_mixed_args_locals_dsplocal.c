/* The same program as codegen_mixed_args_locals.c, compiled for dsplocal code. */
// tarn: -dsplocal
// tarnsim: -dsp
#include "codegen_mixed_args_locals.c"
