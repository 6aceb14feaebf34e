/* The same program as codegen_many_args.c, compiled for dsplocal code. */
// tarn: -dsplocal
// tarnsim: -dsp
#include "codegen_many_args.c"
