// Pieces of the expression checker shared by its files (type_expr.cpp,
// type_expr_fold.cpp, type_expr_format.cpp); nothing outside them uses these.
#pragma once

#include "parse_expr.h"

// The pre-check folding pass over a whole tree.
void simple_fold(ExprNode *n);
// Folds a binary or unary node whose operands are constants.
bool fold_constant_binary(ExprNode *n);
bool fold_constant_unary(ExprNode *n);
// Turns `n` into a constant of type `flags`, keeping operand subtrees with
// side effects attached (the node then becomes PCONSTANT).
void make_constant(ExprNode *n, int flags);
// An IDENTIFIER naming an enumeration constant becomes its CONSTANT.
bool enumerator_to_constant(ExprNode *n);
// ADD/SUB of an address and a constant: the offset moves into the address.
bool fold_address_offset(ExprNode *n);
// The format-string analysis of a checked printf/scanf-like call.
void check_format_call(ExprNode *call, Var *fn);
