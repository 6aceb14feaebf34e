// The IC generator: lowers checked expression trees into ICs appended to the
// current list, with the temporary-register allocator of the non-optimizing
// mode. The statement layer calls gen_ic for expression statements,
// conditions and return values and emits the labels and jumps itself.
#pragma once

#include "parse_expr.h"

// Lowers `n`. With both labels 0 the value ends up in n->result_operand.
// With labels `n` is a condition: control reaches `true_label` when it is
// nonzero, else `false_label`, and the result operand is cleared; a node
// that cannot be lowered as jumps leaves its value for the caller to test.
void gen_ic(ExprNode *n, int true_label, int false_label);
// After gen_ic of an expression whose value is unused: a volatile object it
// names (`*reg;`, `(void)*reg;`) is still read, once.
void read_discarded_volatile(ExprNode *n);
// Converts the result operand of `n` (of type n->type) to type `to`.
void convert_operand(ExprNode *n, const Type *to);
// The same on a bare operand of type `from`; returns the converted operand.
Operand convert_value(const Operand &o, int from, int to);
// Branch `branch` (BEQ: taken when zero, BNE: when nonzero) to `label` on
// operand `o` of type `type`.
void gen_test(const Operand *o, int type, int branch, int label);
// Materializes a truth value: the fall-through path yields !sense, label1
// yields sense; label2 is placed after both.
void gen_bool_value(Operand *result, int sense, int label1, int label2);
// A checked and lowered CALL of the external support function `name`.
ExprNode *gen_support_call(const char *name, ExprNode *a, const Type *ta, ExprNode *b,
                           const Type *tb);

// Generates the initialization code of automatic variable `v` from its
// initializer list, right after its declaration.
void init_local(Var *v);
// The same from the list `init` (a compound literal's, which its node keeps).
void init_automatic(Var *v, const ConstList *init);

// A new label number from label_counter.
int new_label();
// Appends a LABEL (loop-marked with `flags` LOOPMARK) or a branch.
void gen_label(int label, int flags = 0);
void gen_branch(int code, int label, int flags = 0);
// Appends a simple IC of `code` and `type`.
void gen_simple(int code, int type, const Operand *q1, const Operand *q2, const Operand *z,
                int type2 = 0);
// Stores `value` (of type `type`) into `dest` with an ASSIGN of the type's size.
void gen_assign(const Operand &value, const Operand &dest, const Type *type);

// --- Temporaries -------------------------------------------------------------
// A new temporary for a value of `type`: a register when the allocator has
// one that fits (non-optimizing mode only), else a compiler variable.
Operand new_temp(const Type *type);
Operand new_temp(int type);
bool is_temp_reg(const Operand &o);
// Frees the temporary register an operand holds (directly or as a pointer).
void free_temp(const Operand &o);
// Keeps a temporary register of `o` alive while the operand is read by
// several ICs; unpin_temp lets add_ic release it again.
void pin_temp(const Operand &o);
void unpin_temp(const Operand &o);
bool is_pinned_temp(const Operand &o);

// --- Temporary-register allocator (opt_bits bit 0x2 clear) -------------------
constexpr int RS_ALLOCATED = 1;
constexpr int RS_MUST_SAVE = 0x20;
constexpr int RS_KEPT_HALF = 0x40;
constexpr int RS_ARGUMENT = 33;
extern int reg_state[MAXR + 1];
extern int reg_used[MAXR + 1];
int alloc_reg(int type, int hint);
void use_reg(int reg);
void free_reg(int reg);
// Save slot of register `reg` for MOVEFROMREG/MOVETOREG (made on first use
// at the current level).
Var *save_slot(int reg);

// Per-function reset of the generator's state (registers, slots, pins).
void ic_start_function();
// Registers the generator's scope hooks (save slots, VLA support).
void ic_install_hooks();
// Debug output of the generator under `debug_flags` `bit`.
bool ic_trace(long bit);
