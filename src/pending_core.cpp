// Temporary: replaced when core lands.
#include "main.h"
#include "tarn.h"

// Defines global flags and empty hooks; only entering and leaving blocks has an effect, moving
// nesting_level from -1.
bool dmalloc;
bool short_push;
bool no_inline_peephole;
bool keep_bodies;
int nesting_level = -1;
void create_hash_table(size_t) {}
void enter_block() { nesting_level++; }
void leave_block() { nesting_level--; }
bool leaving_block;
void asm_init() {}
void asm_flush(FILE *) {}
