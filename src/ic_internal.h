// Pieces of the IC generator shared by its files (ic*.cpp); nothing outside
// them uses these.
#pragma once

#include "ic.h"

// The IC type of a value of type `t`: code, UNSIGNED and VOLATILE; enums
// compute as int.
int op_type(const Type *t);
Operand int_constant(int type, int64_t v);
Operand one_constant(int type);
int64_t type_size_of(int type);  // size of a basic type code
Operand result_place(const Operand &a, const Operand *b, const Type *t);
Operand result_place(const Operand &a, const Operand *b, int t);
// A POSTINC/POSTDEC whose value is unused becomes PREINC/PREDEC.
// An ASSIGN of a value of basic type `type`.
void gen_assign(const Operand &value, const Operand &dest, int type);
void statement_form(ExprNode *n);
// A LOWERED node standing for operand `o` of type `t`.
ExprNode *lowered_node(const Operand &o, const Type *t);
void reduce_constant_operation(ExprNode *n);
// The support function doing operation `n` in the non-optimizing mode.
const char *support_name(const ExprNode *n);
void gen_binary(ExprNode *n, const Operand *left_done, const Operand *dest);
void pointer_difference(ExprNode *n, const Operand &a, const Operand &b);
// The size of an object of type `t` for pointer arithmetic: a constant, or
// for a variable-length array a variable computed here.
Operand element_size(const Type *t);
// Releases a call tree built by gen_support_call (not its operand subtrees).
void release_support_call(ExprNode *call);

void lower_logical(ExprNode *n, int t, int f);
void lower_lognot(ExprNode *n, int t, int f);
void lower_compare(ExprNode *n, int t, int f);
void lower_cond(ExprNode *n);
void lower_call(ExprNode *n);

Operand bitfield_read(ExprNode *n);
// Stores `value` (of the field's type) into the BITFIELD node `field`.
// The value stored (sign-extended when signed) unless `value_unused`.
Operand bitfield_store(ExprNode *field, const Operand &value, bool value_unused);
Operand bitfield_compound(ExprNode *n);
// Inserts `value` into a field of `width` bits at `offset` (from the top)
// of the container operand of IC type `type` and `bits` bits; returns the
// masked value (a temporary the caller frees).
Operand bitfield_insert(const Operand &container, int type, int bits, int offset, int width,
                        const Operand &value);
Operand bitfield_incdec(ExprNode *n);

// Forgets the string literals of the previous function.
void ic_forget_literals();
