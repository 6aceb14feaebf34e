/* The same program as codegen_many_args.c, compiled for gpulocal code. */
// tarn: -gpulocal
#include "codegen_many_args.c"
