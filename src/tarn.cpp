// The process entry of the compiler.
#include "main.h"

int main(int argc, char **argv) { tarn_main(argc, argv); }
