// The JRISC target description: the tables the machine-independent stages
// read (type layout, register names).
#include "machines/jrisc/machine.h"

// Index: 0 none, CHAR, SHORT, INT, LONG, LLONG, FLOAT, DOUBLE, LDOUBLE, VOID,
// POINTER, ARRAY, STRUCT, UNION, ENUM, FUNCTION, BOOL, VECTOR.
int64_t type_sizes[MAX_TYPE + 1] = {0, 1, 2, 4, 4, 8, 4, 8, 8, 0, 4, 0, 0, 0, 4, 0, 1, 0};
int64_t type_aligns[MAX_TYPE + 1] = {1, 1, 2, 4, 4, 4, 4, 8, 8, 1, 4, 1, 1, 1, 4, 1, 1, 1};

int char_bit = 8;
int64_t max_align = 8;
int64_t stack_align = 4;

const char *reg_names[MAXR + 3] = {
    "noreg",
    "r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7",
    "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15",
    "r16", "r17", "r18", "r19", "r20", "r21", "r22", "r23",
    "r24", "r25", "r26", "r27", "r28", "r29", "r30", "r31",
    "R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7",
    "R8", "R9", "R10", "R11", "R12", "R13", "R14", "R15",
    "R16", "R17", "R18", "R19", "R20", "R21", "R22", "R23",
    "R24", "R25", "R26", "R27", "R28", "R29", "R30", "R31",
    "r0/r1", "r2/r3", "r4/r5", "r6/r7", "r8/r9", "r10/r11", "r12/r13", "r14/r15",
    "r16/r17", "r18/r19", "r20/r21", "r22/r23", "r24/r25", "r26/r27", "r28/r29", "r30/r31",
    "R0/R1", "R2/R3", "R4/R5", "R6/R7", "R8/R9", "R10/R11", "R12/R13", "R14/R15",
    "R16/R17", "R18/R19", "R20/R21", "R22/R23", "R24/R25", "R26/R27", "R28/R29", "R30/R31",
    "sp", "fp",
};
