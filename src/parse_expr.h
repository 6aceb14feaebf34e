// Expression trees and the expression parser. Trees are untyped when built
// (only constants, strings, casts and compound literals carry a type);
// type_expr.cpp types, checks and folds them, ic.cpp lowers them.
#pragma once

#include "tarn.h"

// Node kinds beyond the shared operation codes.
constexpr int COMPOUND_LITERAL = 99;  // made by the parser
constexpr int LOWERED = 100;          // made only by IC generation
// Added to the kind of an IDENTIFIER that is the operand of ADDRESS.
constexpr int MARKED_IDENTIFIER = 0x100;
// Trees nested deeper than this are refused before they can exhaust the
// native stack of the recursive parser, checker or lowering.
constexpr int MAX_EXPR_DEPTH = 1000;

struct ExprNode;

// One argument of a CALL.
struct ArgNode : PooledRecord {
  ExprNode *arg = nullptr;
  ArgNode *next = nullptr;
  IC *ic = nullptr;  // used by IC generation
};

struct ExprNode : PooledRecord {
  int kind = 0;
  int lvalue = 0;
  int sidefx = 0;
  Type *type = nullptr;  // owned
  ExprNode *left = nullptr, *right = nullptr;
  ArgNode *args = nullptr;  // CALL only
  char *identifier = nullptr;  // IDENTIFIER, MEMBER (pooled)
  ConstList *chars = nullptr;  // STRING characters; COMPOUND_LITERAL initializer
  Var *var = nullptr;          // IDENTIFIER, set by the checker; COMPOUND_LITERAL: its object
  ConstValue value{};          // CONSTANT; COMPOUND_LITERAL: constant indicator
  Operand result_operand{};
  int bit_width = 0;   // BITFIELD
  int bit_offset = 0;  // BITFIELD, counted from the container's top bit
  int depth = 1;       // height of the subtree, for the nesting limit
  bool value_unused = false;  // lowered for its effect only (statement_form)
};

// The kind with the marked-identifier bit removed; 0 for a missing node
// (an operand left out after a syntax error).
inline int node_kind(const ExprNode *n) { return n ? n->kind & 0xff : 0; }

// expression := assignment-expression { ',' assignment-expression }
ExprNode *expression();
// assignment-expression := conditional-expression
//                          | unary-expression assignment-operator assignment-expression
ExprNode *assignment_expression();
// conditional-expression := logical-or-expression
//                           [ '?' expression ':' conditional-expression ]
ExprNode *conditional_expression();

void free_expression(ExprNode *node);

// A fresh node of `kind` with the given operands (the parser's constructor,
// also used by the checker's rewrites).
ExprNode *new_node(int kind, ExprNode *left = nullptr, ExprNode *right = nullptr);
// A CONSTANT node of type `flags` (a basic type code with qualifiers) whose
// value is `v` converted to that type.
ExprNode *int_constant_node(int flags, int64_t v);

// Writes the tree under debug flag 1 (one node per line, indented).
void print_expression(FILE *f, const ExprNode *node, int indent = 0);
// Printed name of a node kind.
const char *node_kind_name(int kind);
