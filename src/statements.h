// The statement layer and the function-body side of function definitions:
// parameter variables, the body, the end-of-function checks and the hand-off
// of the finished IC list to the optimizer and the code generator.
#pragma once

#include "tarn.h"

struct ExprNode;

struct DeclAttributes;

// State of the function being compiled, reset at every definition.
struct StatementState {
  int break_label = 0, continue_label = 0;  // 0: outside loops and switches
  int current_switch = 0;                   // innermost switch; 0 none
  int switch_count = 0;                     // switches started in this function
  int switch_type = 0;                      // type code (with UNSIGNED) of case values
  bool has_return = false;
  const Type *return_type = nullptr;        // none for void
  Var *hidden_result = nullptr;             // pointer parameter for results in memory
  int return_label = 0;
  int labels_defined = 0;                   // goto, case and default labels so far
  int goto_labels_defined = 0;              // goto labels so far
};
extern StatementState stmt;

// Parses one statement at the current token.
void statement();
// Parses '{' ... '}' without opening a nesting level (the caller does).
void compound_statement();
// The declarations and statements of a block up to its '}' (not consumed).
void block_items();
// End-of-function label diagnostics; releases the label list.
void check_labels();
void stmt_start_function(const Type *return_type, Var *hidden_result, int return_label);

// The function whose body's statements are being parsed, or none: a
// definition met then is nested (and not compiled), and a redeclaration of
// this function then keeps the type its body works with.
extern const Var *function_in_body;

// The body of a function definition: called with the parameter level open
// and the current token after the declarator (and old-style declarations).
void function_body(Var *fn, const DeclAttributes &attrs, bool old_style);

// --- Variable-length arrays (statements_vla.cpp) -------------------------------
// The run-time dimension `e` (checked, of integer type) of an array
// declared in a block: a new variable of unsigned int assigned it here.
Var *vla_dimension(ExprNode *e);
// Per-function reset; installs the scope hooks that allocate a VLA when it
// is declared and release it when its block is left.
void vla_start_function();
// With the parameters entered: the dimensions of their types, evaluated on
// entry (the pending ones of this level; all pending ones are released).
void vla_parameter_dimensions();
// End of the body, before the return label: releases the VLAs of the
// function's own level (returns from inside get their own release).
void vla_end_of_body();
// After the return label: the jumps out of VLA scopes release what they
// leave, a jump into one is message 351; marks the function FI_USES_VLA.
void vla_end_function(Var *fn);

// The optimizer driver: runs on the current IC list of `fn` with `flags`
// (the optimizer bit mask) and leaves the list final for the code generator.
void optimize_function(long flags, Var *fn);
