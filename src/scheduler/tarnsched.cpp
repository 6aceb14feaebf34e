// tarnsched: reorders the straight-line instructions of a JRISC assembly file.
#include "tarnsched.h"

int main(int argc, char **argv) { return tarnsched_main(argc, argv); }
