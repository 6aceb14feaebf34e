// Temporary: replaced when core lands.
#include "main.h"

void create_ext_hash(long) {}
int nesting_level = -1;
void enter_block() { nesting_level++; }
void leave_block() { nesting_level--; }
bool leaving_block;
void asm_flush(FILE *) {}
