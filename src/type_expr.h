// The expression checker: types every node of a parsed tree, marks lvalues
// and side effects, reports the C rules' diagnostics, folds constants and
// rewrites node shapes into the forms IC generation expects.
#pragma once

#include "parse_expr.h"

// Types, checks and folds `node` with `context` the type its value is finally
// converted to (none: no narrowing). Returns false after reporting an error;
// the caller then drops the tree.
bool type_expression(ExprNode *node, const Type *context);
// Checks that `source` (already typed) may be assigned to `dest`.
bool check_assignment(const Type *dest, ExprNode *source);
// Usual arithmetic conversion and integer promotion of type codes (with
// their UNSIGNED bit).
int arith_type(int a, int b);
Type *arith_type_record(int a, int b);
int promote(int code);
// Arrays and functions used as values become their addresses (in place).
void decay_value(ExprNode *node);
// The size in bytes of the variable-length array type `t` as an unchecked
// tree of unsigned int: the product of its dimension variables and of its
// constant dimensions and element size.
ExprNode *vla_size_tree(const Type *t);
// Binary folding and simplification after both operands are checked.
void fold_binary(ExprNode *node, const Type *context);

// Checker modes set by the callers around one call of type_expression.
struct CheckMode {
  bool unevaluated = false;        // sizeof/_Alignof operand: never evaluated
  bool constant_initializer = false;  // static initializer: must be constant
  bool extern_inline = false;      // inside an inline function with external linkage
};
extern CheckMode check_mode;  // reset by whoever sets it

// Constant values of nodes, read and written in the node's type.
void set_const_int(ConstValue &v, int flags, uint64_t bits);
void set_const_float(ConstValue &v, int flags, long double x);
int64_t const_as_int(const ConstValue &v, int flags);
uint64_t const_as_uint(const ConstValue &v, int flags);
long double const_as_float(const ConstValue &v, int flags);
bool is_integer_code(int code);
bool is_arith_code(int code);
bool is_constant_node(const ExprNode *n);
// True and the value when `n` is an integer constant node.
bool integer_constant(const ExprNode *n, int64_t &value);
