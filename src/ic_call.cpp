// Lowering of calls: the hidden result pointer, argument pushing (right to
// left) and register arguments chosen by the target, saving of live
// temporary registers around the call, the result, and the support-function
// calls that replace operations the target cannot do inline.
#include <vector>

#include "ic_internal.h"
#include "machines/jrisc/machine.h"
#include "main.h"
#include "type_expr.h"

namespace {

// True while bit 2 of opt_bits is clear. The two modes pass register arguments differently: here
// they are loaded as soon as each is evaluated, while the optimizing mode holds them back until
// just before the call.
bool nonoptimizing() { return !(opt_bits & 2); }

bool is_function_type(const Type *t) { return t && (t->flags & NQ) == FUNCTION; }

// One argument as the call passes it.
struct ArgPlan {
  ExprNode *arg = nullptr;
  Type *pass = nullptr;  // passing type; owned
  int reg = 0;           // 0 stack
  bool slot = false;     // register argument that also owns a stack slot
};

struct RegArg {
  int reg;
  Var *save;  // the register was busy: its value waits here; none otherwise
};

// A register argument of the optimizing mode: its value waits in a variable
// until every argument (and the callee) is evaluated, since a call inside a
// later argument would overwrite the register.
struct WaitingArg {
  int reg;
  Operand value;
  Type *type;     // owned
  size_t ic_at;   // its place in arg_ics
};

struct CallContext {
  const Type *fn = nullptr;
  std::vector<ArgPlan> plan;
  std::vector<IC *> arg_ics;  // in pushing order (last argument first)
  std::vector<RegArg> regs;
  std::vector<WaitingArg> waiting;
  int64_t stack_bytes = 0;
  Var *hidden = nullptr;  // temporary receiving a result returned in memory
  int hidden_reg = 0;
};

// Rounds up to a multiple of stack_align, or of max_align when that is 0: with an alignment of 4,
// a size of 5 gives (5 + 3) / 4 * 4 = 8.
int64_t rounded(int64_t size) {
  int64_t a = stack_align ? stack_align : max_align;
  return (size + a - 1) / a * a;
}

// Without a parameter to convert to, C's default promotions apply: float passes as double, and
// small integers, enums and bools as their promoted type. The result is a new type in each case,
// which lower_call frees.
Type *passing_type(const Type *param, const Type *arg) {
  if (param) return copy_type(param);
  int c = arg->flags & NQ;
  if (c == FLOAT) return new_type(DOUBLE);
  if (is_integer_code(arg->flags) || c == ENUM || c == BOOL) return new_type(promote(arg->flags) & NU);
  return copy_type(arg);
}

// A closing VOID member marks a complete parameter list; a list ending in another type is
// variadic. Members {int, VOID} give count 2 and params 1, {int} alone gives params 1 plus
// variable arguments, and {VOID} gives params 0. With no members at all every argument is promoted
// and placed by the target's rule.
void plan_arguments(CallContext &cc, ExprNode *call) {
  const StructDecl *d = cc.fn->members;
  int count = d ? d->count : 0;
  bool variadic = count > 0 && (d->members[count - 1].type->flags & NQ) != VOID;
  int params = count > 0 && !variadic ? count - 1 : count;
  ArgRegState state;
  Type ptr{};
  ptr.flags = POINTER;
  // The hidden pointer asks first, with the same state as the arguments, so it gets its choice of
  // register before they do.
  if (cc.hidden) cc.hidden_reg = arg_reg(&state, &ptr, false, cc.fn);
  int i = 0;
  for (ArgNode *a = call->args; a; a = a->next, i++) {
    ArgPlan p;
    p.arg = a->arg;
    const StructMember *m = i < params ? &d->members[i] : nullptr;
    p.pass = passing_type(m ? m->type : nullptr, a->arg->type);
    // A prototype's parameters got their registers with its declarator
    // (0: the stack); the other arguments follow the target's rule.
    int r = m ? m->reg : arg_reg(&state, p.pass, variadic && i >= params, cc.fn);
    // A negative number means the register of that magnitude plus a stack slot: -3 becomes reg 3
    // with slot set.
    p.slot = r < 0;
    p.reg = r < 0 ? -r : r;
    cc.plan.push_back(p);
  }
}

// Must run right after the IC that delivers the argument was added, since it takes whatever
// last_ic points to.
void record_arg_ic(CallContext &cc) {
  if (!suppress_ic && last_ic) cc.arg_ics.push_back(last_ic);
}

// A null `value` leaves q1 empty, so the push only makes room. q2 holds the rounded size and z the
// real one: a 2-byte value under 4-byte alignment has 4 and 2. stack_bytes grows by the rounded
// size, which is what the CALL reports.
void gen_push(CallContext &cc, const Operand *value, const Type *t) {
  IC *ic = new_ic();
  ic->code = PUSH;
  ic->optype = is_scalar_code(t->flags) ? op_type(t) : t->flags & NQ;
  if (value) ic->q1 = *value;
  int64_t size = type_size(t);
  ic->q2.value.vmax = rounded(size);
  ic->z.value.vmax = size;
  if (!is_scalar_code(t->flags)) ic->optype2 = (int)type_align(t);
  cc.stack_bytes += rounded(size);
  add_ic(ic);
  record_arg_ic(cc);
}

void move_from_reg(int reg, Var *slot) {
  Operand q{}, z{};
  q.flags = REGOBJ;
  q.reg = reg;
  z.flags = VAROBJ | SAVESLOT;
  z.var = slot;
  gen_simple(MOVEFROMREG, 0, &q, nullptr, &z);
}

void move_to_reg(int reg, Var *slot) {
  Operand q{}, z{};
  q.flags = VAROBJ | SAVESLOT;
  q.var = slot;
  z.flags = REGOBJ;
  z.reg = reg;
  gen_simple(MOVETOREG, 0, &q, nullptr, &z);
}

// Takes register `reg` for an argument, saving a live value it holds.
void take_arg_reg(CallContext &cc, int reg) {
  Var *save = nullptr;
  if (reg_state[reg] && !suppress_ic) {
    // A register pair needs the wider variable, or half of its value would be lost.
    save = add_tmp_var(new_type(reg_pair(reg, nullptr) ? LLONG : LONG));
    if (ic_trace(0x10)) printf("save-reg %s\n", reg_names[reg]);
    move_from_reg(reg, save);
  }
  use_reg(reg);
  if (!suppress_ic) reg_state[reg] = RS_ARGUMENT;
  if (ic_trace(0x10)) printf("enter %s into reglist\n", reg_names[reg]);
  // The save variable is remembered with the register, because release_arguments decides by it
  // whether to restore the old value or just free the register.
  cc.regs.push_back({reg, save});
}

void gen_reg_arg(CallContext &cc, Operand v, const Type *t, int reg) {
  // Without this move take_arg_reg would find the register busy with the argument's own value and
  // treat that as a live value to be saved and restored.
  if (is_temp_reg(v) && v.reg == reg) {  // the value sits in the register itself
    Operand moved = new_temp(t);
    gen_assign(v, moved, t);
    v = moved;
  }
  take_arg_reg(cc, reg);
  Operand z{};
  z.flags = REGOBJ;
  z.reg = reg;
  gen_assign(v, z, t);
  record_arg_ic(cc);
}

void wait_reg_arg(CallContext &cc, Operand v, const Type *t, int reg) {
  bool fixed = !(v.flags & DREFOBJ) && (v.flags & (VARADR | CONSTOBJ));  // a constant or an address
  // Everything else is copied now: an argument evaluated later, or the callee expression, could
  // still change the variable or memory it would be read from.
  if (!fixed) {
    Operand copy = new_temp(t);
    gen_assign(v, copy, t);
    v = copy;
  }
  // The null entry pushed next keeps this argument's position in arg_ics, and ic_at is its index;
  // load_waiting_args fills it once the move exists.
  cc.waiting.push_back({reg, v, copy_type(t), cc.arg_ics.size()});
  if (!suppress_ic) cc.arg_ics.push_back(nullptr);
}

// Runs after the last piece of argument and callee code, so nothing evaluated can overwrite a
// loaded register. last_ic is read after the assignment, because take_arg_reg may itself add an IC
// that saves the old value.
void load_waiting_args(CallContext &cc) {
  for (WaitingArg &w : cc.waiting) {
    take_arg_reg(cc, w.reg);
    Operand z{};
    z.flags = REGOBJ;
    z.reg = w.reg;
    gen_assign(w.value, z, w.type);
    if (!suppress_ic && last_ic) cc.arg_ics[w.ic_at] = last_ic;
    freetyp(w.type);
  }
  cc.waiting.clear();
}

// Called from the last argument to the first. Scalars are converted to the passing type, while
// structs and unions go as they are.
void push_argument(CallContext &cc, const ArgPlan &p) {
  gen_ic(p.arg, 0, 0);
  Operand v = p.arg->result_operand;
  if (is_scalar_code(p.pass->flags)) v = convert_value(v, op_type(p.arg->type), op_type(p.pass));
  if (!p.reg) {
    gen_push(cc, &v, p.pass);
    return;
  }
  if (p.slot) {
    // The value is needed twice, for the slot and for the register, so it is pinned to outlive the
    // push. Unless double_push is set, the slot is only reserved.
    pin_temp(v);
    gen_push(cc, double_push ? &v : nullptr, p.pass);
    unpin_temp(v);
    cc.arg_ics.pop_back();  // the register move is the argument's IC
  }
  if (!nonoptimizing()) {
    wait_reg_arg(cc, v, p.pass, p.reg);
    return;
  }
  gen_reg_arg(cc, v, p.pass, p.reg);
}

// Runs after the visible arguments, so a pushed pointer ends up on top of the stack and its IC
// becomes the first entry of the call's arg_list.
void pass_hidden_pointer(CallContext &cc) {
  Operand a{};
  a.flags = VAROBJ | VARADR;
  a.var = cc.hidden;
  Type ptr{};
  ptr.flags = POINTER;
  if (cc.hidden_reg && !nonoptimizing()) {
    wait_reg_arg(cc, a, &ptr, cc.hidden_reg);
    return;
  }
  if (cc.hidden_reg) {
    gen_reg_arg(cc, a, &ptr, cc.hidden_reg);
    return;
  }
  gen_push(cc, &a, &ptr);
}

// Yields the function's own variable for a direct call through f or &f, without evaluating
// anything. Otherwise the pointer is brought into a temporary register and marked DREFOBJ with
// dtype FUNCTION, the form of an indirect call.
Operand callee_operand(ExprNode *c) {
  ExprNode *f = c;
  if (node_kind(f) == ADDRESS && node_kind(f->left) == IDENTIFIER) f = f->left;
  Operand q{};
  if (node_kind(f) == IDENTIFIER && is_function_type(f->type)) {
    q.flags = VAROBJ;
    q.var = f->var;
    return q;
  }
  gen_ic(c, 0, 0);
  q = c->result_operand;
  Type pointer{};
  pointer.flags = POINTER;
  if (is_function_type(c->type)) {  // (*p)(...): the function p points to
    if (!(q.flags & DREFOBJ)) return q;  // (*f)(...) of a function f itself
    // Dropping the dereference leaves the pointer p itself, which is what has to be loaded; the
    // mark is set again below once it sits in a register.
    q.flags &= ~DREFOBJ;
    q.dtype = 0;
  }
  if (!is_temp_reg(q) || (q.flags & DREFOBJ)) {
    Operand t = new_temp(POINTER);
    gen_assign(q, t, &pointer);
    q = t;
  }
  q.flags |= DREFOBJ;
  q.dtype = FUNCTION;
  return q;
}

// Such a register already has its value in the argument's save variable and gets it back in
// release_arguments, so lower_call must not store it a second time: by then it holds the argument.
bool saved_as_argument(const CallContext &cc, int reg) {
  for (const RegArg &r : cc.regs)
    if (r.reg == reg && r.save) return true;
  return false;
}

bool is_argument_reg(const CallContext &cc, int reg) {
  for (const RegArg &r : cc.regs)
    if (r.reg == reg) return true;
  return false;
}

void append_call(CallContext &cc, const Operand &callee) {
  IC *ic = new_ic();
  ic->code = CALL;
  ic->optype = FUNCTION;
  ic->q1 = callee;
  ic->q2.value.vmax = cc.stack_bytes;
  ic->arg_count = (int)cc.arg_ics.size();
  if (ic->arg_count) {
    ic->arg_list = static_cast<IC **>(alloc_or_die(sizeof(IC *) * ic->arg_count));
    // arg_ics is in pushing order, so it is reversed here: for f(a, b, c) it holds c, b, a and
    // arg_list becomes a, b, c.
    for (int i = 0; i < ic->arg_count; i++) ic->arg_list[i] = cc.arg_ics[ic->arg_count - 1 - i];
  }
  add_ic(ic);
}

// Where the returned value goes.
Operand result_destination(const CallContext &cc, const Type *rt, int rr) {
  Operand z{};
  if (cc.hidden) {
    z.flags = VAROBJ | TEMPOBJ;
    z.var = cc.hidden;
    return z;
  }
  if (!is_scalar_code(rt->flags) || !nonoptimizing()) return new_temp(rt);
  // The result may stay in the return register only if that is free and took no argument, since
  // release_arguments later frees or reloads the argument registers and would destroy it.
  // Otherwise it is copied to a new temporary.
  if (rr && !reg_state[rr] && !reg_availability[rr] && !is_argument_reg(cc, rr) && !suppress_ic) {
    use_reg(rr);
    z.flags = REGOBJ | TEMPOBJ;
    z.reg = rr;
    return z;
  }
  return new_temp(rt);
}

Operand get_return(const CallContext &cc, const Type *rt) {
  // A register given with the return type wins over the target's choice. For a result in memory rr
  // is 0 and z is the hidden variable itself.
  int rr = rt->reg ? rt->reg : return_reg(rt);
  Operand z = result_destination(cc, rt, rr);
  IC *ic = new_ic();
  ic->code = GETRETURN;
  ic->optype = is_scalar_code(rt->flags) ? op_type(rt) : rt->flags & NQ;
  ic->q1.reg = rr;
  ic->q2.value.vmax = type_size(rt);
  ic->z = z;
  add_ic(ic);
  return z;
}

void release_arguments(const CallContext &cc) {
  for (const RegArg &r : cc.regs) {
    if (r.save) {
      move_to_reg(r.reg, r.save);
    } else {
      IC *ic = new_ic();
      ic->code = FREEREG;
      ic->q1.flags = REGOBJ;
      ic->q1.reg = r.reg;
      add_ic(ic);
    }
  }
}

// An operand lowered before its support call may sit in a register that an
// argument of the call takes over: it waits in a variable instead.
void park_operand(ExprNode *operand) {
  // The node's operand is replaced in place, so later users of the node read the variable;
  // operands not in a temporary register stay as they are.
  Operand &o = operand->result_operand;
  if (!is_temp_reg(o)) return;
  Operand v{};
  v.flags = VAROBJ | TEMPOBJ;
  v.var = add_tmp_var(copy_type(operand->type));
  gen_assign(o, v, operand->type);
  o = v;
}

}  // namespace

void lower_call(ExprNode *n) {
  CallContext cc;
  const Type *ct = n->left->type;
  cc.fn = (ct->flags & NQ) == POINTER ? ct->next : ct;
  const Type *rt = cc.fn->next;
  int saved[MAXR + 1];
  std::vector<int> live;
  for (int r = 1; r <= MAXR; r++) {
    // The state before the call is kept to be put back afterwards, which undoes the RS_MUST_SAVE
    // marks and the argument claims made in between.
    saved[r] = reg_state[r];
    if (!nonoptimizing() || !reg_state[r] || reg_state[r] == RS_KEPT_HALF) continue;
    // Pairs are marked below like the others but are not stored themselves.
    if (!reg_pair(r, nullptr)) live.push_back(r);
    reg_state[r] |= RS_MUST_SAVE;
  }
  bool is_void = (rt->flags & NQ) == VOID;
  // A type with no return register comes back in memory, in a temporary whose address is passed as
  // an extra argument.
  if (!is_void && !rt->reg && return_reg(rt) == 0) cc.hidden = add_tmp_var(copy_type(rt));
  plan_arguments(cc, n);
  for (size_t i = cc.plan.size(); i-- > 0;) push_argument(cc, cc.plan[i]);
  if (cc.hidden) pass_hidden_pointer(cc);
  for (ArgPlan &p : cc.plan) freetyp(p.pass);
  // The callee is evaluated before the waiting arguments are loaded, as its code may use the same
  // registers or contain a call.
  Operand callee = callee_operand(n->left);
  load_waiting_args(cc);
  std::vector<int> stored;
  for (int r : live) {
    if (saved_as_argument(cc, r) || suppress_ic) continue;
    move_from_reg(r, save_slot(r));
    stored.push_back(r);
  }
  append_call(cc, callee);
  n->result_operand = Operand{};
  if (!is_void) n->result_operand = get_return(cc, rt);
  int result_reg = is_temp_reg(n->result_operand) ? n->result_operand.reg : 0;
  // The result's register is skipped, since reloading it would overwrite the value just fetched.
  for (int r : stored)
    if (r != result_reg) move_to_reg(r, save_slot(r));
  if (suppress_ic) return;
  int result_state = result_reg ? reg_state[result_reg] : 0;
  for (int r = 1; r <= MAXR; r++) reg_state[r] = saved[r];
  if (result_reg) reg_state[result_reg] = result_state;
  release_arguments(cc);
}

ExprNode *gen_support_call(const char *name, ExprNode *a, const Type *ta, ExprNode *b,
                           const Type *tb) {
  Var *fv = find_ext_var(name);
  if (!fv) {
    // The declared type depends on the first operand only: unsigned int selects unsigned
    // parameters and result, anything else int. It is fixed at the first use of the name.
    int t = (ta->flags & NU) == (UNSIGNED | INT) ? UNSIGNED | INT : INT;
    bool u = t & UNSIGNED;
    fv = declare_support_function(name, t, t, u ? 3 : 1, t, u ? 4 : 2, true, nullptr);
  }
  ExprNode *call = new_node(CALL);
  call->left = new_node(IDENTIFIER);
  call->left->var = fv;
  call->left->type = copy_type(fv->type);
  call->type = copy_type(fv->type->next);
  call->sidefx = 1;
  ArgNode **tail = &call->args;
  for (ExprNode *operand : {a, b}) {
    if (!operand) continue;
    ExprNode *arg = operand;
    if (node_kind(operand) == LOWERED && !operand->left) park_operand(operand);
    // The wrapper keeps the caller's subtree behind `left`, where release_support_call can cut it
    // off. A node already LOWERED goes into the call tree itself.
    if (node_kind(operand) != LOWERED) {
      arg = new_node(LOWERED, operand);
      arg->type = copy_type(operand->type);
    }
    *tail = new ArgNode;
    (*tail)->arg = arg;
    tail = &(*tail)->next;
  }
  (void)tb;
  lower_call(call);
  return call;
}

void release_support_call(ExprNode *call) {
  // Detaching the operands first keeps free_expression from reaching subtrees that still belong to
  // the caller.
  for (ArgNode *a = call->args; a; a = a->next) a->arg->left = nullptr;
  free_expression(call);
}
