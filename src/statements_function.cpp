// The body side of a function definition: the parameter variables (with
// the hidden result pointer), the per-function state, __func__, the body,
// the end-of-function checks and the hand-off of the finished IC list to the
// optimizer driver and the code generator.
#include <cstring>

#include "declaration.h"
#include "ic_internal.h"
#include "main.h"
#include "machines/jrisc/gen.h"
#include "machines/jrisc/machine.h"
#include "pragma.h"
#include "statements.h"
#include "tokens.h"
#include "type_expr.h"

// Turns one function body, from the token after the declarator to the closing brace, into a
// finished IC list and passes it on. function_body drives the steps in a fixed order: reset,
// hidden result pointer, declared parameters, block, closing code with the return label, jump
// fix-ups, hand-off. They share the list between first_ic and last_ic, the record stmt and the
// variables of the open level. When a body is done the list is either moved into the function's
// record or freed, so the next definition starts with an empty one.
const Var *function_in_body;

namespace {

bool is_void(const Type *t) { return !t || (t->flags & NQ) == VOID; }

// The sign of `reg` tells how the parameter arrives: 0 on the stack, positive in that register,
// negative in a register and marked SC_REG_SLOT as well. The variable itself gets the absolute
// number, so this word is where the difference survives.
int parameter_word(int storage_class, int reg, bool old_style) {
  int word = (storage_class ? storage_class : AUTO) | SC_PARAM;
  if (old_style) word |= SC_OLD_STYLE;
  if (reg > 0) word |= SC_REG_PARAM;
  if (reg < 0) word |= SC_REG_PARAM | SC_REG_SLOT;
  return word;
}

// Returns none when the result is void, has a register of its own or fits a return register.
// Otherwise the pointer draws on `state` like any argument, so this must run before
// create_parameters hands registers to the declared ones.
Var *hidden_result_parameter(const Type *fn, ArgRegState &state) {
  const Type *rt = fn->next;
  if (is_void(rt) || rt->reg || return_reg(rt) != 0) return nullptr;
  Type *pt = new_type(POINTER, copy_type(rt));
  int reg = arg_reg(&state, pt, false, fn);
  Var *v = add_var(empty_string, pt, parameter_word(AUTO, reg, false), nullptr);
  v->reg = reg < 0 ? -reg : reg;
  v->flags |= VAR_DEFINED;
  return v;
}

// The type an unprototyped call passes for a parameter of type `t`.
Type *promoted_parameter_type(const Type *t) {
  int c = t->flags & NQ;
  if (c == FLOAT) return new_type(DOUBLE);
  if (is_integer_code(t->flags) || c == ENUM || c == BOOL) return new_type(promote(t->flags) & NU);
  return copy_type(t);
}

void create_parameters(Type *fn, bool old_style, ArgRegState &state) {
  StructDecl *d = fn->members;
  for (int i = 0; d && i < d->count; i++) {
    StructMember &m = d->members[i];
    // A parameter without a type becomes int; only a named one is reported.
    if (!m.type) {
      if (m.name && *m.name) report(124);
      m.type = new_type(INT);
    }
    // The void of an empty parameter list such as f(void) makes no variable.
    if ((m.type->flags & NQ) == VOID) continue;
    // A prototype got its registers with its declarator (0: the stack);
    // the parameters of an old-style definition arrive promoted.
    if (old_style && !m.reg) {
      // The register is chosen for the type the caller passes: a float parameter is looked up as
      // double, a char as its promoted integer type.
      Type *passed = promoted_parameter_type(m.type);
      m.reg = arg_reg(&state, passed, false, fn);
      freetyp(passed);
    }
    // The register was already taken above, so skipping a nameless parameter does not shift the
    // ones after it.
    if (!m.name || !*m.name) {
      report(365);
      continue;
    }
    Var *v = add_var(m.name, copy_type(m.type), parameter_word(m.storage_class, m.reg, old_style), nullptr);
    v->flags |= VAR_DEFINED;
    v->reg = m.reg < 0 ? -m.reg : m.reg;
  }
  vla_parameter_dimensions();
  strip_vla_dims(d);  // the variables keep them; the function type outlives them
  // Without its member list the function type no longer describes parameters, as suits an
  // old-style definition.
  if (old_style && d) fn->members = nullptr;
}

// Builds the initializer one element per character, terminator included: "main" gives an array of
// size 5 with indexes 0 to 4, the last holding 0.
void define_func_name(const char *name) {
  size_t len = strlen(name);
  Type *t = new_type(ARRAY, new_type(CHAR | CONST));
  t->size = (int64_t)len + 1;
  ConstList *first = nullptr, **tail = &first;
  for (size_t i = 0; i <= len; i++) {
    ConstList *leaf = new_clist();
    set_const_int(leaf->value, CHAR, i < len ? (unsigned char)name[i] : 0);
    ConstList *elem = new_clist();
    elem->index = (int64_t)i;
    elem->sub = leaf;
    *tail = elem;
    tail = &elem->next;
  }
  Var *v = add_var("__func__", t, STATIC, first);
  v->flags |= VAR_DEFINED;
}

// The old list pointers are dropped without freeing, because hand_off has already freed or moved
// that list. The return label is still 0 here; function_body sets it once the parameters exist.
void reset_function_state(Var *fn, Var *hidden) {
  first_ic = last_ic = nullptr;
  ic_count = 0;
  suppress_ic = false;
  ic_start_function();
  ic_install_hooks();
  vla_start_function();
  ic_forget_literals();
  const Type *rt = fn->type->next;
  stmt_start_function(is_void(rt) ? nullptr : rt, hidden, 0);
}

bool returns_scalar(const Type *rt) {
  return rt && (is_arith_code(rt->flags) || (rt->flags & NQ) == POINTER || (rt->flags & NQ) == ENUM);
}

void end_of_body(Var *fn) {
  const char *name = fn->identifier;
  bool is_main = !strcmp(name, "main");
  if (stmt.return_type && !stmt.has_return) report(is_main ? 174 : 173, name);
  // The release is a call that would overwrite the return register, so it has to come before the
  // implicit result below.
  vla_end_of_body();
  // In C99, reaching the end of main returns 0. Return statements branch to the label after this
  // code and keep their own value.
  if (c99 && is_main && returns_scalar(stmt.return_type)) {
    IC *ic = new_ic();
    ic->code = SETRETURN;
    ic->optype = op_type(stmt.return_type);
    ic->q1.flags = CONSTOBJ;
    int_to_const(&ic->q1.value, ic->optype & NU, 0);
    ic->z.reg = stmt.return_type->reg ? stmt.return_type->reg : return_reg(stmt.return_type);
    ic->q2.value.vmax = type_size(stmt.return_type);
    add_ic(ic);
  }
  gen_label(stmt.return_label);
}

// Ownership of the list moves to the function's record: a list stored earlier is freed first, and
// the globals are cleared so that nothing else frees or extends this one.
void store_for_cross_module(Var *fn) {
  if (!fn->fi) fn->fi = new_fi();
  if (fn->fi->inline_code) free_IC(fn->fi->inline_code);
  fn->fi->inline_code = first_ic;
  fn->fi->inline_code_end = last_ic;
  fn->fi->block_vars = levels[0].first_var;
  first_ic = last_ic = nullptr;
}

void hand_off(Var *fn) {
  if (whole_program) {
    store_for_cross_module(fn);
    return;
  }
  // After an error the list is neither optimized nor emitted, just freed below.
  if (first_ic && errors == 0 && !fatal_reported) {
    dump_ic_list(ic1_out, fn->identifier, first_ic);
    optimize_function(opt_bits, fn);
    dump_ic_list(ic2_out, fn->identifier, first_ic);
    if (out && !noasm && pragma_state.only_inline == ONLY_INLINE_NONE) {
      // first_ic is read again here because the optimizer may have replaced the head of the list.
      gen_code(out, first_ic, fn, max_frame_size);
      fn->flags |= VAR_EMITTED;
      if (!fn->fi) fn->fi = new_fi();
    }
  }
  free_IC(first_ic);
  first_ic = last_ic = nullptr;
}

}  // namespace

void function_body(Var *fn, const DeclAttributes &attrs, bool old_style) {
  (void)attrs;
  if (debug_flags & 1) printf("Funktionsdefinition! %s %p\n", fn->identifier, (void *)fn);
  current_function_name = fn->identifier;
  // Lowering asks the target for support functions: their processor
  // variant follows this function's space.
  const Var *outer_target = target_function;
  // Restored at the end, so the enclosing value of target_function survives this definition.
  target_function = fn;
  open_parameter_level = -1;  // the body's declarations must not close it
  open_parameter_decl = nullptr;
  ArgRegState state;
  reset_function_state(fn, nullptr);
  // Both calls share `state`: the hidden pointer is served first and the parameters get what
  // remains.
  stmt.hidden_result = hidden_result_parameter(fn->type, state);
  create_parameters(fn->type, old_style, state);
  stmt.return_label = new_label();
  bool extern_inline = (fn->flags & VAR_INLINE) && fn->storage_class == EXTERN;
  bool saved_check = check_mode.extern_inline;
  if (extern_inline) check_mode.extern_inline = true;
  if (c99) define_func_name(fn->identifier);
  bool braced = accept(TK_LBRACE);
  function_in_body = fn;
  if (braced)
    block_items();
  else
    report(157);
  function_in_body = nullptr;
  check_mode.extern_inline = saved_check;
  end_of_body(fn);
  // Needs the complete list, return label included, since it looks up the target of each branch.
  vla_end_function(fn);
  check_labels();
  hand_off(fn);
  target_function = outer_target;
  current_function_name = "oops, I forgot it";
  // The definition is complete before the token after its '}' is read.
  between_declarations = true;
  // When the opening brace was missing, message 157 has been given and no closing one is expected.
  if (braced && !accept(TK_RBRACE)) report(56);
}
