// The pragma handler's state that the rest of the compiler reads (structure
// packing, only-inline mode, header nesting), and the interpreter of a
// function's declaration attributes with the dump of its summary record.
// The handler itself, do_pragma, is declared with the token layer that calls
// it (tokens.h). main_pragma.cpp and main_attributes.cpp own all of this.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tarn.h"

constexpr int PACK_STACK_SIZE = 128;  // saved packing values kept at most

// Values of PragmaState::only_inline.
enum OnlyInlineMode : int {
  ONLY_INLINE_NONE = 0,
  ONLY_INLINE_ON = 1,
  ONLY_INLINE_OFF = 2,
};

// Settings the pragmas change. Run-wide: nothing resets them between
// translation units.
struct PragmaState {
  int64_t pack = 0;  // member alignment limit; 0 = natural alignment
  int64_t pack_stack[PACK_STACK_SIZE] = {};  // saved values, oldest first
  int pack_depth = 0;                        // entries in pack_stack
  int only_inline = ONLY_INLINE_NONE;        // OnlyInlineMode
  int header_nesting = 0;  // begin_header minus end_header
  // The function chosen by the last finfo pragma. It is found again by name
  // for every use, so a record released with its block is never touched.
  std::string selected_name;
  const Var *selected = nullptr;
};
extern PragmaState pragma_state;

// Interprets the attribute text (`vattr`) of function `fn`: readmem(,
// writemem(, varused(, varchanged(, regused(, stack1(, stack2(,
// noreturn(), alwaysreturn(), nosidefx(), noinline(). Creates the
// function's FunctionInfo when any of them occurs.
void apply_attributes(Var *fn);

// The dump of the pfi pragma.
void print_function_info(FILE *f, const FunctionInfo *fi);

// Appends {var, flags} to one of the three lists of a FunctionInfo.
void add_fi_ref(VarRef *&list, int &count, Var *var, int flags);

// A file-scope identifier named `name` (a static or external one), or none.
Var *find_file_scope_var(const char *name);
