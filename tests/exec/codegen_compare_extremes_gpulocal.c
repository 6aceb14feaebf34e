/* The same program as codegen_compare_extremes.c, compiled for gpulocal code. */
// tarn: -gpulocal
#include "codegen_compare_extremes.c"
