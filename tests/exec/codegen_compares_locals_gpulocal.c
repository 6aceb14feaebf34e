/* The same program as codegen_compares_locals.c, compiled for gpulocal code. */
// tarn: -gpulocal
#include "codegen_compares_locals.c"
