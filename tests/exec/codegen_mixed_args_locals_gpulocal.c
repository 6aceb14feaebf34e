/* The same program as codegen_mixed_args_locals.c, compiled for gpulocal code. */
// tarn: -gpulocal
#include "codegen_mixed_args_locals.c"
