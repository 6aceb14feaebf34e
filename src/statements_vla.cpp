// Run-time handling of variable-length arrays. A VLA variable holds the
// address of a block on the register-save stack: the support routine
// "__allocvla" gives it out, "__oldvlasp" reads the stack pointer before
// it, and "__resetvlasp" puts a saved pointer back, which frees every block
// given out since. Here: the dimension variables, the allocation when a VLA
// is declared, the release when its block is left (the function's own
// level just before the return label), and, after the body, the jumps out
// of VLA scopes, which get a release of their own, and the jumps into them,
// which are refused.
//
// A block takes a saved stack pointer before its first VLA, and a new one
// before a later VLA when a label has been appended since the last one: a
// jump back to that label must free the VLAs declared after it and only
// those. The jump analysis follows the allocations in list order: each
// allocation opens a scope that the release of its saved pointer (or of
// an earlier one) closes.
#include <cstring>
#include <unordered_map>
#include <vector>

#include "declaration.h"
#include "ic_internal.h"
#include "machines/jrisc/machine.h"
#include "main.h"
#include "statements.h"
#include "type_expr.h"

namespace {

constexpr long DEBUG_TRACE = 1;

enum VlaRoutine { OLD_SP, ALLOCATE, RESET };

// One allocation or release call of the current function.
struct VlaMark {
  IC *call;  // the CALL
  bool open; // allocation (opens a scope) or release (closes scopes)
  Var *sp;   // allocation: the saved pointer that frees it; release: the pointer restored
};
std::vector<VlaMark> marks;
bool function_uses_vla;

// The routine's name for the space of the code being compiled: code in
// local memory calls the copy in its processor's local memory.
const char *routine_name(VlaRoutine r) {
  static const char *const names[3][3] = {
      {"__oldvlasp", "__oldvlaspgpu", "__oldvlaspdsp"},
      {"__allocvla", "__allocvlagpu", "__allocvladsp"},
      {"__resetvlasp", "__resetvlaspgpu", "__resetvlaspdsp"},
  };
  int space = current_code_space();
  return names[r][space == SPACE_GPU_LOCAL ? 1 : space == SPACE_DSP_LOCAL ? 2 : 0];
}

// Declared on first use unless the source has declared it: the size and
// the saved pointer are passed in r2, results come back in r0. The
// routines change the stack, so they get no summary that would let a
// later stage drop a call.
void declare_routine(VlaRoutine r, const char *name) {
  if (find_ext_var(name)) return;
  int saved = nesting_level;
  nesting_level = 0;  // the record and its parameter list outlive the function
  if (r == OLD_SP) declare_support_function(name, POINTER, 0, 0, 0, 0, false, nullptr);
  if (r == ALLOCATE) declare_support_function(name, POINTER, UNSIGNED | INT, FIRST_ARG_REG, 0, 0, false, nullptr);
  if (r == RESET) declare_support_function(name, VOID, POINTER, FIRST_ARG_REG, 0, 0, false, nullptr);
  nesting_level = saved;
}

// The VLA calls and fix-ups are appended even behind a jump: the jump
// analysis reads the allocations and releases in list order.
struct KeptBehindJumps {
  bool saved = vla_fixup_active;
  KeptBehindJumps() { vla_fixup_active = true; }
  ~KeptBehindJumps() { vla_fixup_active = saved; }
};

Operand var_operand(Var *v) {
  Operand o{};
  o.flags = VAROBJ;
  o.var = v;
  return o;
}

// Calls routine `r` with `arg` (none for OLD_SP) and stores its result in
// `result` (none for RESET). Returns the CALL, or none when no code is
// generated.
IC *call_routine(VlaRoutine r, Var *arg, Var *result) {
  const char *name = routine_name(r);
  declare_routine(r, name);
  KeptBehindJumps kept;
  IC *before = last_ic;
  Type arg_type{};
  arg_type.flags = r == ALLOCATE ? UNSIGNED | INT : POINTER;
  ExprNode *a = arg ? lowered_node(var_operand(arg), &arg_type) : nullptr;
  ExprNode *call = gen_support_call(name, a, &arg_type, nullptr, nullptr);
  if (result) {
    Type pointer{};
    pointer.flags = POINTER;
    gen_assign(call->result_operand, var_operand(result), &pointer);
  }
  release_support_call(call);
  for (IC *p = last_ic; p && p != before; p = p->prev)
    if (p->code == CALL) return p;
  return nullptr;
}

Var *new_saved_pointer() {
  Var *sp = add_tmp_var(new_type(POINTER, new_type(VOID)));
  call_routine(OLD_SP, nullptr, sp);
  return sp;
}

void release_to(Var *sp) {
  if (IC *call = call_routine(RESET, sp, nullptr)) marks.push_back({call, false, sp});
}

// The add_var hook for an automatic VLA `v`: its block on the stack.
void declare_vla(Var *v) {
  VlaState &s = levels[nesting_level].vla;
  if (!s.current_sp || s.label_stamp != vla_label_count) {
    s.current_sp = new_saved_pointer();
    s.label_stamp = vla_label_count;
    if (!s.saved_sp) s.saved_sp = s.current_sp;
  }
  KeptBehindJumps kept;
  Var *size = vla_size_code(v->type);
  if (IC *call = call_routine(ALLOCATE, size, v)) marks.push_back({call, true, s.current_sp});
  function_uses_vla = true;
}

// The scope hook for leaving level `n` with VLAs. The function's own level
// is released by vla_end_of_body; after a fatal error nothing is generated.
void leave_vla_level(int n) {
  if (n <= 1 || fatal_reported) return;
  release_to(levels[n].vla.saved_sp);
}

// --- Jumps out of and into VLA scopes ---------------------------------------------

using Scopes = std::vector<size_t>;  // indexes of the open allocations in `marks`

// Follows the allocations and releases in list order.
struct ScopeWalk {
  std::unordered_map<const IC *, size_t> mark_of;
  Scopes open;

  ScopeWalk() {
    for (size_t i = 0; i < marks.size(); i++) mark_of[marks[i].call] = i;
  }
  void step(const IC *ic) {
    auto it = mark_of.find(ic);
    if (it == mark_of.end()) return;
    const VlaMark &m = marks[it->second];
    if (m.open) {
      open.push_back(it->second);
      return;
    }
    for (size_t i = 0; i < open.size(); i++) {
      if (marks[open[i]].sp != m.sp) continue;
      open.resize(i);
      return;
    }
  }
};

bool is_prefix(const Scopes &a, const Scopes &b) {
  if (a.size() > b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i] != b[i]) return false;
  return true;
}

struct Fix {
  IC *branch;
  Var *sp;  // the saved pointer to restore before the jump
};

// Moves the list behind `pos` aside while ICs are appended after `pos`.
struct AppendAfter {
  IC *rest, *saved_last;
  explicit AppendAfter(IC *pos) : rest(pos->next), saved_last(last_ic) {
    pos->next = nullptr;
    last_ic = pos;
  }
  ~AppendAfter() {
    if (!rest) return;
    rest->prev = last_ic;
    last_ic->next = rest;
    last_ic = saved_last;
  }
};

// The SETRETURN that a return's branch follows, if any (only the releases
// of its value's temporaries in between).
IC *return_value_of(IC *branch) {
  if (branch->code != BRA || branch->optype != stmt.return_label) return nullptr;
  IC *p = branch->prev;
  while (p && p->code == FREEREG) p = p->prev;
  return p && p->code == SETRETURN ? p : nullptr;
}

// A variable made after the body, in a frame slot of its own: the level's
// slots at this point are shared with the closed blocks, whose saved
// pointers the fix-ups still read.
Var *after_body_var(const Type *t) {
  Var *v = add_tmp_var(copy_type(t));
  int64_t align = type_align(v->type);
  v->offset = (max_frame_size + align - 1) / align * align;
  max_frame_size = v->offset + type_size(v->type);
  return v;
}

// A return value in the return register would not survive the call: it
// waits in a variable and is set again after it.
void release_before_jump(IC *branch, Var *sp) {
  IC *set = return_value_of(branch);
  Var *value = nullptr;
  int reg = 0;
  if (set && stmt.return_type) {
    value = after_body_var(stmt.return_type);
    reg = set->z.reg;
    set->code = ASSIGN;
    set->z = var_operand(value);
    if (!is_scalar_code(set->optype)) set->optype2 = (int)type_align(stmt.return_type);
    value->flags |= VAR_WRITTEN;
  }
  AppendAfter at(branch->prev);
  KeptBehindJumps kept;
  release_to(sp);
  if (value) {
    IC *ic = new_ic();
    ic->code = SETRETURN;
    ic->optype = set->optype;
    ic->q1 = var_operand(value);
    ic->z.reg = reg;
    ic->q2.value.vmax = set->q2.value.vmax;
    add_ic(ic);
  }
}

// "bcc L" becomes "b!cc N; release; bra L; N:".
void release_before_conditional_jump(IC *branch, Var *sp) {
  int target = branch->optype;
  int skip = new_label();
  branch->code = invert_branch(branch->code);
  branch->optype = skip;
  AppendAfter at(branch);
  KeptBehindJumps kept;
  release_to(sp);
  gen_branch(BRA, target);
  gen_label(skip);
}

// Where a label is in the list, and its scopes.
struct LabelPlace {
  Scopes scopes;
  size_t position;
  const IC *label;
};

// A jump into a VLA scope is reported at the jump, except for the
// dispatch of a switch, which is generated at the switch's end and placed
// before its body: its case labels name the place.
void jump_into_scope(const IC *branch, size_t position, const LabelPlace &target) {
  const IC *at = branch;
  if (position < target.position && target.label->line < branch->line) at = target.label;
  message_ic.active = true;
  message_ic.line = at->line;
  message_ic.file = at->file;
  report(351);  // fatal
  message_ic.active = false;
}

void fix_jumps() {
  if (debug_flags & DEBUG_TRACE) printf("searching for vla-jump-fixes\n");
  std::unordered_map<int, LabelPlace> at_label;
  {
    ScopeWalk w;
    size_t position = 0;
    for (IC *p = first_ic; p; p = p->next, position++) {
      w.step(p);
      if (p->code == LABEL) at_label[p->optype] = LabelPlace{w.open, position, p};
    }
  }
  std::vector<Fix> fixes;
  ScopeWalk w;
  size_t position = 0;
  for (IC *p = first_ic; p; p = p->next, position++) {
    w.step(p);
    if (!is_branch(p->code)) continue;
    auto target = at_label.find(p->optype);
    if (target == at_label.end()) continue;
    const Scopes &t = target->second.scopes;
    if (!is_prefix(t, w.open)) {
      jump_into_scope(p, position, target->second);
      continue;
    }
    if (t.size() == w.open.size()) continue;
    Var *sp = marks[w.open[t.size()]].sp;
    // A label between two allocations gives the later one its own saved
    // pointer, so restoring this one keeps the target's VLAs.
    if (!t.empty() && marks[t.back()].sp == sp) ierror("statements");
    if (debug_flags & DEBUG_TRACE) printf("have to set sp to %p\n", static_cast<void *>(sp));
    fixes.push_back({p, sp});
  }
  for (size_t i = fixes.size(); i-- > 0;) {
    if (debug_flags & DEBUG_TRACE) printf("generating sp-adjust\n");
    if (fixes[i].branch->code == BRA)
      release_before_jump(fixes[i].branch, fixes[i].sp);
    else
      release_before_conditional_jump(fixes[i].branch, fixes[i].sp);
  }
}

}  // namespace

Var *vla_dimension(ExprNode *e) {
  gen_ic(e, 0, 0);
  int t = UNSIGNED | INT;
  Operand v = convert_value(e->result_operand, op_type(e->type), t);
  Var *dim = add_tmp_var(new_type(t));
  gen_assign(v, var_operand(dim), t);
  return dim;
}

void vla_start_function() {
  marks.clear();
  function_uses_vla = false;
  scope_hooks.vla_declare = declare_vla;
  scope_hooks.vla_leave = leave_vla_level;
}

void vla_parameter_dimensions() {
  int t = UNSIGNED | INT;
  for (const PendingDim &p : pending_dims) {
    if (p.level != nesting_level || !type_expression(p.tree, nullptr)) continue;
    if (!is_integer_code(p.tree->type->flags) && (p.tree->type->flags & NQ) != ENUM) {
      report(19);
      continue;
    }
    gen_ic(p.tree, 0, 0);
    Operand v = convert_value(p.tree->result_operand, op_type(p.tree->type), t);
    gen_assign(v, var_operand(p.dim), t);
  }
  drop_pending_dims(-1);
}

void vla_end_of_body() {
  VlaState &s = levels[nesting_level].vla;
  if (s.saved_sp) release_to(s.saved_sp);
  s = VlaState{};
}

void vla_end_function(Var *fn) {
  if (!function_uses_vla) return;
  fix_jumps();
  if (!fn->fi) fn->fi = new_fi();
  fn->fi->fi_flags |= FI_USES_VLA;
}
