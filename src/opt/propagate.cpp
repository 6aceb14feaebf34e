// Constant propagation and IC folding. Propagation replaces a read of a
// variable by a constant or by a static object's address when every
// definition reaching the read agrees (only the block's own definitions in
// the local form, the reaching definitions in the global form), and a
// dereference of a pointer known to hold an object's address by that
// object. Folding evaluates ICs whose operands are all constants with the
// target's widths and decides conditional branches on constant conditions.
//
// Anything it cannot prove it leaves: volatile accesses, reads through
// pointers in value form, partial or overlapping writes, definitions whose
// value a call or a store through a pointer may have replaced.
//
// Reads: the graph, the numbering (num_vars), the definition tables
// (num_defs) and, in the global form, every block's rd_in.
// Changes: operands of ICs; folded ICs become ASSIGNs; decided comparisons
// and branches are deleted or become BRA (the caller rebuilds the graph).
// Leaves valid: the definition tables (defnum and dlist still name the
// same ICs); the variable numbering only when the result lacks bit 2.
#include <bit>
#include <cmath>
#include <cstdio>

#include "declaration_data.h"
#include "main.h"
#include "opt/opt.h"

namespace {

constexpr long DEBUG_PROP = 0x800;
constexpr long DEBUG_CUR = 0x1000;
constexpr long OPT_INLINE = 0x1000;

bool trace() { return debug_flags & DEBUG_OPT; }

int type_code(int t) { return t & NQ; }
bool scalar_code(int t) { return type_code(t) >= CHAR && type_code(t) <= POINTER; }

int64_t size_of_code(int type) {
  Type t{};
  t.flags = type & NQ;
  return scalar_code(type) ? type_size(&t) : 0;
}

// The type an operand is accessed with (0 q1, 1 q2).
int operand_type(const IC *ic, int which) {
  int c = ic->code;
  if (which == 0 && (c == ADDI2P || c == SUBIFP || c == SUBPFP || c == CONVERT)) return ic->optype2;
  if (which == 1 && (c == LSHIFT || c == RSHIFT || c == SUBPFP)) return ic->optype2;
  return ic->optype;
}

bool pointer_to_volatile(const Var *v) {
  const Type *t = v->type;
  return t && type_code(t->flags) == POINTER && t->next && (t->next->flags & VOLATILE);
}

}  // namespace

bool type_is_volatile(const Type *t) {
  for (; t; t = t->next) {
    if (t->flags & VOLATILE) return true;
    int c = type_code(t->flags);
    if (c == STRUCT || c == UNION) {
      // An operand names the aggregate with an offset: a volatile member
      // anywhere makes every access through it volatile.
      StructDecl *d = t->members;
      if (!d || !d->members) return false;
      if (d->volatile_for != d->members) {
        bool v = false;
        for (int i = 0; i < d->count && !v; i++) v = type_is_volatile(d->members[i].type);
        d->has_volatile = v;
        d->volatile_for = d->members;
      }
      return d->has_volatile;
    }
    if (c != ARRAY) return false;
  }
  return false;
}

bool operand_is_volatile(const Operand &o) {
  // A constant address (a device register) is read through DREFOBJ too.
  if (o.flags & DREFOBJ)
    return (o.dtype & (VOLATILE | PVOLATILE)) || ((o.flags & VAROBJ) && pointer_to_volatile(o.var));
  if (!(o.flags & VAROBJ)) return false;
  return !o.var->reg && type_is_volatile(o.var->type);
}

namespace {

bool plain_const(const Operand &o) { return (o.flags & (CONSTOBJ | DREFOBJ | VAROBJ)) == CONSTOBJ; }

void set_constant(Operand &o, const ConstValue &v) {
  o.flags = CONSTOBJ;
  o.var = nullptr;
  o.reg = 0;
  o.dtype = 0;
  o.value = v;
}

// Reads the initializer of a const static object (only with inlining on,
// as that mode promises that such objects are never written).
bool static_initializer(const Operand &o, int type, ConstValue &out) {
  const Var *v = o.var;
  if (!(opt_bits & OPT_INLINE) || !v->clist || !v->type) return false;
  if (!(v->nesting == 0 || v->storage_class == STATIC || v->storage_class == EXTERN)) return false;
  if (!is_const_type(v->type) || type_is_volatile(v->type)) return false;
  int vc = type_code(v->type->flags);
  if (vc != ARRAY && !(vc >= CHAR && vc <= LLONG)) return false;
  if (!(type_code(type) >= CHAR && type_code(type) <= LLONG)) return false;
  int64_t n = size_of_code(type);
  uint64_t bits;
  if (n <= 0 || !clist_integer(v->type, v->clist, o.value.vmax, static_cast<int>(n), &bits)) return false;
  int_to_const(&out, type & NU, static_cast<int64_t>(bits));
  if (debug_flags & DEBUG_OPT) printf("using static initializer (new version)\n");
  return true;
}

struct Found {
  bool constant = false, address = false;
  int ctype = 0;
  ConstValue value{};
  Var *var = nullptr;
  int64_t offset = 0;
};

// Records one constant definition; false when it contradicts an earlier one.
bool add_constant(Found &f, const Operand &c, int type) {
  if (f.address) return false;
  if (!f.constant) {
    f.constant = true;
    f.ctype = type;
    f.value = c.value;
    return true;
  }
  if ((f.ctype & NU) != (type & NU)) return false;
  Operand a{};
  a.flags = CONSTOBJ;
  a.value = f.value;
  return compare_operands(&a, &c, type) == 0;
}

bool add_address(Found &f, Var *v, int64_t offset) {
  if (f.constant) return false;
  if (!f.address) {
    f.address = true;
    f.var = v;
    f.offset = offset;
    return true;
  }
  return f.var == v && f.offset == offset;
}

int64_t written_size(const IC *w) {
  int64_t n = w->code == ASSIGN ? w->q2.value.vmax : 0;
  return n ? n : size_of_code(w->optype);
}

// Value mode (value) looks for the value of o; address mode for the address
// a dereferenced pointer o holds. type is o's access type.
int propagate(IC *ic, Operand *o, int type, bool value, bool global, const BitSet *cur) {
  if (!o || !o->var || (o != &ic->q1 && o != &ic->q2 && o != &ic->z)) ierror("rd");
  Var *var = o->var;
  if (debug_flags & DEBUG_PROP) {
    printf("propagate(cponly=%d) <%s>(%p)\n", value ? 1 : 0, var->identifier, static_cast<void *>(var));
    if (o->flags & DREFOBJ) printf("(DREFOBJ)\n");
  }
  if (disable_bits & 0x8) return 0;
  if (var->reg || (o->flags & (CONSTVAROBJ | REGOBJ))) return 0;
  if (value) {
    // Stores through other pointers may hit what *p names: left to CSE.
    if (o->flags & DREFOBJ) return 0;
    if (type_is_volatile(var->type) || (type & VOLATILE)) return 0;
    if (ic->code == ASSIGN && type_code(ic->optype) == CHAR && ic->q2.value.vmax != 1) return 0;
    ConstValue c;
    if (static_initializer(*o, type, c)) {
      set_constant(*o, c);
      return 1;
    }
  } else {
    if (pointer_to_volatile(var) || (o->dtype & (VOLATILE | PVOLATILE)) || o->value.vmax != 0) return 0;
  }
  long vi = var_index(var, false);
  if (vi < 0 || static_cast<size_t>(vi) >= var_count) return 0;
  const BitSet *defs = var_defs[vi];
  int64_t from = o->value.vmax, to = from + size_of_code(type);
  if (value && to <= from) return 0;
  Found f;
  bool seen = false;
  // Only the words where cur and the variable's definitions meet: a read
  // costs the set size over 32, not a visit of every definition.
  size_t words = dsize / sizeof(BitSet);
  for (size_t bit = 0, k = 0; k < words; k++, bit = k * 32) {
    BitSet both = cur[k] & defs[k];
    if (!both) continue;
    for (; both; both &= both - 1) {
      size_t b = bit + static_cast<size_t>(std::countr_zero(both));
      if (b == 0 || b > 2 * dcount) continue;
      bool undef = b > dcount;
      size_t i = undef ? b - dcount : b;
      seen = true;
      IC *w = dlist[i];
      if (w->code == CALL) continue;  // its effect shows in the undefined-value bits
      if (!(w->z.flags & VAROBJ)) return 0;
      if (w->z.var != var) continue;
      if (w->z.flags & DREFOBJ) {
        if (value) continue;  // a store through the pointer, not to it
        continue;
      }
      // A store through a pointer this pass rewrote into a store to var: the
      // tables still see it as an indirect change, and miss what reaches
      // around it.
      if (!bset_has(defs, dcount + i)) return 0;
      // A volatile store (a volatile member of a structure, say): the read
      // may see another value even when its own IC does not say volatile.
      if (w->optype & VOLATILE) return 0;
      if (undef) return 0;
      if (value) {
        int64_t wf = w->z.value.vmax, wt = wf + written_size(w);
        if (wt <= from || wf >= to) continue;  // another part of the object
        if (wf != from || wt != to || !scalar_code(w->optype) || (w->z.flags & ~TEMPOBJ) != (o->flags & ~TEMPOBJ))
          return 0;
      } else {
        if (w->z.value.vmax != 0 || (w->z.flags & ~TEMPOBJ) != VAROBJ) return 0;
      }
      if (w->code == ASSIGN) {
        if (plain_const(w->q1)) {
          if (!value) return 0;  // a dereferenced constant address stays a load
          if (!add_constant(f, w->q1, w->optype)) return 0;
        } else if ((w->q1.flags & (VAROBJ | VARADR | DREFOBJ)) == (VAROBJ | VARADR)) {
          if (!add_address(f, w->q1.var, w->q1.value.vmax)) return 0;
        } else {
          return 0;
        }
      } else if (w->code == ADDRESS && !value) {
        if (!(w->q1.flags & VAROBJ) || (w->q1.flags & DREFOBJ)) return 0;
        if (!add_address(f, w->q1.var, w->q1.value.vmax)) return 0;
      } else {
        return 0;
      }
    }
  }
  if (f.constant) {
    if (type_code(type) != type_code(f.ctype)) return 0;
    if (debug_flags & DEBUG_OPT)
      printf("can replace %ld+<%s>(%p) by constant\n", static_cast<long>(o->value.vmax), var->identifier,
             static_cast<void *>(var));
    ConstValue c = f.value;
    if ((type & NU) != (f.ctype & NU)) c = convert_const(c, f.ctype & NU, type & NU);
    set_constant(*o, c);
    return 1;
  }
  if (f.address) {
    Var *r = f.var;
    if (r->storage_class == STATIC || r->storage_class == EXTERN) {
      if (value && type_code(type) != POINTER) return 0;
      if (debug_flags & DEBUG_OPT) printf("can replace <%s> by varadr\n", var->identifier);
      o->var = r;
      o->value.vmax = f.offset;
      o->reg = 0;
      o->flags = value ? (VAROBJ | VARADR) : VAROBJ;
      o->dtype = value ? o->dtype : 0;
      return 2;
    }
    if (!value && r->type && (r->type->flags & NU) == (type & NU) && !type_is_volatile(r->type)) {
      if (debug_flags & DEBUG_OPT) printf("can replace *<%s> by address\n", var->identifier);
      o->var = r;
      o->value.vmax = f.offset;
      o->reg = 0;
      o->flags = VAROBJ;
      o->dtype = 0;
      return 2;
    }
    return 0;
  }
  if (!seen && global && value && var->storage_class != STATIC && var->storage_class != EXTERN &&
      !(var->flags & (VAR_WARNED_UNDEF | VAR_REG_PARAM | VAR_PROMOTED_PARAM)) && var->offset >= 0 && var->nesting >= 1 && var->identifier &&
      *var->identifier && !(var->flags & VAR_ADDRESS_TAKEN)) {
    var->flags |= VAR_WARNED_UNDEF;
    message_ic.active = true;
    message_ic.line = ic->line;
    message_ic.file = ic->file;
    report(171, var->identifier);
    message_ic.active = false;
  }
  return 0;
}

bool skipped(const IC *ic) {
  int c = ic->code;
  return c == ADDRESS || c == NOP || c == LABEL || is_branch(c) || c == CALL || !scalar_code(ic->optype);
}

int propagate_block(BasicBlock *b, bool global) {
  if (!b->first) return 0;
  BitSet *cur = bset_alloc(dsize);
  if (global && b->rd_in) bset_copy(cur, b->rd_in, dsize);
  int r = 0;
  for (IC *ic = b->first;; ic = ic->next) {
    if (!skipped(ic)) {
      for (int w = 0; w < 2; w++) {
        Operand *o = w == 0 ? &ic->q1 : &ic->q2;
        if ((o->flags & (VAROBJ | VARADR)) != VAROBJ) continue;
        int t = operand_type(ic, w);
        if (!(t & VOLATILE) && !operand_is_volatile(*o)) r |= propagate(ic, o, t, true, global, cur);
        if ((o->flags & (VAROBJ | DREFOBJ | VARADR)) == (VAROBJ | DREFOBJ) && !operand_is_volatile(*o))
          r |= propagate(ic, o, t, false, global, cur);
      }
      if ((ic->z.flags & (VAROBJ | DREFOBJ | VARADR)) == (VAROBJ | DREFOBJ) && !operand_is_volatile(ic->z) &&
          !(ic->optype & VOLATILE))
        r |= propagate(ic, &ic->z, ic->optype, false, global, cur);
    }
    if (ic->defnum) {
      if (debug_flags & DEBUG_CUR) print_def_set(cur);
      bset_subtract(cur, rd_kills[ic->defnum], dsize);
      bset_union(cur, rd_gens[ic->defnum], dsize);
    }
    if (ic == b->last) break;
  }
  bset_free(cur);
  return r;
}

// --- Folding

struct Num {
  int64_t s;
  uint64_t u;
  double f;
};

Num load(const ConstValue &v, int type) {
  load_const(&v, type & NU);
  return {max_int_value, max_uint_value, max_float_value};
}

void store(ConstValue &dest, int type, const Num &n) {
  if (is_float_code(type)) set_max_float(n.f);
  else if (type & UNSIGNED) set_max_uint(n.u);
  else set_max_int(n.s);
  store_const(&dest, type & NU);
}

bool all_zero(const Num &n) { return n.s == 0 && n.u == 0 && n.f == 0; }

// q1 op q2 of ic into r; false when it must stay for the run time.
bool arithmetic(IC *ic, ConstValue &out) {
  int c = ic->code;
  int t1 = operand_type(ic, 0), t2 = operand_type(ic, 1);
  int rt = (c == ADDI2P || c == SUBIFP) ? ic->optype2 : ic->optype;
  bool floating = is_float_code(ic->optype);
  Num a = load(ic->q1.value, t1), b{};
  if (ic->q2.flags & CONSTOBJ) b = load(ic->q2.value, t2);
  Num r{};
  unsigned k = static_cast<unsigned>(b.u & 63);
  switch (c) {
    case OR: case AND: case XOR:
      if (floating) return false;
      r.u = c == OR ? a.u | b.u : c == AND ? a.u & b.u : a.u ^ b.u;
      r.s = static_cast<int64_t>(c == OR   ? static_cast<uint64_t>(a.s) | static_cast<uint64_t>(b.s)
                                 : c == AND ? static_cast<uint64_t>(a.s) & static_cast<uint64_t>(b.s)
                                            : static_cast<uint64_t>(a.s) ^ static_cast<uint64_t>(b.s));
      break;
    case ADD: case ADDI2P: case SUB: case SUBIFP: case MULT: {
      bool add = c == ADD || c == ADDI2P, sub = c == SUB || c == SUBIFP;
      uint64_t as = static_cast<uint64_t>(a.s), bs = static_cast<uint64_t>(b.s);
      r.u = add ? a.u + b.u : sub ? a.u - b.u : a.u * b.u;
      r.s = static_cast<int64_t>(add ? as + bs : sub ? as - bs : as * bs);
      r.f = add ? a.f + b.f : sub ? a.f - b.f : a.f * b.f;
      break;
    }
    case LSHIFT: case RSHIFT:
      if (floating) return false;
      if (c == LSHIFT) {
        r.u = a.u << k;
        r.s = static_cast<int64_t>(static_cast<uint64_t>(a.s) << k);
      } else {
        r.u = a.u >> k;
        r.s = a.s >> k;
      }
      break;
    case MINUS:
      r.u = 0 - a.u;
      r.s = static_cast<int64_t>(0 - static_cast<uint64_t>(a.s));
      r.f = 0 - a.f;
      break;
    case BITNOT:
      if (floating) return false;
      r.u = ~a.u;
      r.s = ~a.s;
      break;
    case DIV: case MOD:
      if (floating && c == MOD) return false;
      if (all_zero(b)) {
        // The IEEE result (an infinity or NaN) is the program's to see.
        if (floating) return false;
        message_ic.active = true;
        message_ic.line = ic->line;
        message_ic.file = ic->file;
        report(210);
        message_ic.active = false;
        break;
      }
      if (floating) {
        if (b.f == 0) return false;
        r.f = a.f / b.f;
        break;
      }
      if (c == DIV) {
        r.u = b.u ? a.u / b.u : 0;
        r.s = b.s == 0 ? 0 : (a.s == INT64_MIN && b.s == -1) ? a.s : a.s / b.s;
      } else {
        r.u = b.u ? a.u % b.u : 0;
        r.s = (b.s == 0 || b.s == -1) ? 0 : a.s % b.s;
      }
      break;
    default:
      return false;
  }
  store(out, rt, r);
  return true;
}

// Whether a conditional branch on cc is taken.
bool taken(int code, int cc) {
  switch (code) {
    case BEQ: return cc == 0;
    case BNE: return cc != 0;
    case BLT: return cc < 0;
    case BGE: return cc >= 0;
    case BLE: return cc <= 0;
    case BGT: return cc > 0;
  }
  return false;
}

int compare_constants(const IC *ic) {
  int t = ic->optype;
  Num a = load(ic->q1.value, t);
  if (ic->code == TEST) return all_zero(a) ? 0 : 1;
  Num b = load(ic->q2.value, t);
  if (is_float_code(t)) return a.f < b.f ? -1 : a.f > b.f ? 1 : 0;
  if (type_code(t) == POINTER || (t & UNSIGNED)) return a.u < b.u ? -1 : a.u > b.u ? 1 : 0;
  return a.s < b.s ? -1 : a.s > b.s ? 1 : 0;
}

// Deletes ic from its block (from the bare list when there is no graph).
void drop_ic(BasicBlock *b, IC *ic) {
  if (b) delete_block_ic(b, ic);
  else remove_ic(ic);
}

int fold_comparison(BasicBlock *b, IC *ic) {
  if (is_float_code(ic->optype)) {
    // An unordered (NaN) comparison has no cc value of its own here.
    Num a = load(ic->q1.value, ic->optype);
    Num q = ic->code == COMPARE ? load(ic->q2.value, ic->optype) : Num{};
    if (std::isnan(a.f) || std::isnan(q.f)) return 0;
  }
  int cc = compare_constants(ic);
  IC *n = ic->next;
  if ((b && ic == b->last) || !n || !is_cond_branch(n->code)) {
    if (ic->z.flags) return 0;
    ic->code = NOP;
    ic->q1 = ic->q2 = ic->z = Operand{};
    return 1;
  }
  if (ic->z.flags) return 0;
  if (trace()) printf("(cc=%d; comparison eliminated)\n", cc);
  drop_ic(b, ic);
  if (taken(n->code, cc)) {
    n->code = BRA;
    n->q1 = Operand{};
    trace_ic("changed following branch to BRA:\n", n);
  } else {
    trace_ic("removed following branch:\n", n);
    drop_ic(b, n);
  }
  return 1;
}

int fold(BasicBlock *b, IC *ic) {
  if (!ic) ierror("rd");
  int c = ic->code;
  if (c == ASSIGN || c == PUSH || c == SUBPFP || c == SETRETURN) return 0;
  if ((ic->optype & VOLATILE) || (ic->optype2 & VOLATILE) || operand_is_volatile(ic->z)) return 0;
  trace_ic("folding IC:\n", ic);
  if (c == TEST || c == COMPARE) return fold_comparison(b, ic);
  ConstValue v;
  if (c == CONVERT) {
    int from = ic->optype2 & NU, to = ic->optype & NU;
    if (!is_arith_code(from) && type_code(from) != POINTER) return 0;
    if (!is_arith_code(to) && type_code(to) != POINTER) return 0;
    if (is_float_code(from) && !is_float_code(to)) {
      // Out-of-range conversions are left to the target's own rounding.
      double f = load(ic->q1.value, from).f;
      if (!(std::fabs(f) < 2147483648.0)) return 0;
    }
    v = convert_const(ic->q1.value, from, to);
    ic->optype2 = 0;
  } else {
    if (!arithmetic(ic, v)) return 0;
    if (c == ADDI2P || c == SUBIFP) ic->optype = ic->optype2;
  }
  ic->code = ASSIGN;
  set_constant(ic->q1, v);
  ic->q2 = Operand{};
  ic->q2.value.vmax = size_of_code(ic->optype);
  if (c != CONVERT) ic->optype2 = 0;
  trace_ic("becomes\n", ic);
  return 1;
}

bool foldable(const IC *ic) {
  if (!plain_const(ic->q1)) return false;
  return !ic->q2.flags || plain_const(ic->q2);
}

}  // namespace

int fold_ic(BasicBlock *b, IC *ic) { return foldable(ic) ? fold(b, ic) : 0; }

int propagate_block_constants(BasicBlock *b, bool global) {
  int result = 0;
  for (;;) {
    int r = propagate_block(b, global);
    result |= r;
    if (!r) break;
    bool folded = false;
    for (IC *ic = b->first; ic;) {
      IC *next = ic == b->last ? nullptr : ic->next;
      bool comparison = ic->code == TEST || ic->code == COMPARE;
      if (foldable(ic) && fold(b, ic)) {
        folded = true;
        if (comparison) break;  // it may have taken the block's branch along
      }
      ic = next;
    }
    if (!folded) break;
  }
  return result;
}
