// The statement layer and the function-body side of function definitions:
// parameter variables, the body, the end-of-function checks and the hand-off
// of the finished IC list to the optimizer and the code generator.
#pragma once

#include "tarn.h"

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

// The body of a function definition: called with the parameter level open
// and the current token after the declarator (and old-style declarations).
void function_body(Var *fn, const DeclAttributes &attrs, bool old_style);

// The optimizer driver: runs on the current IC list of `fn` with `flags`
// (the optimizer bit mask) and leaves the list final for the code generator.
void optimize_function(long flags, Var *fn);
