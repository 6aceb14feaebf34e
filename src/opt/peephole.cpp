// The IC peephole: small local rewrites of the current function's IC list,
// repeated in sweeps until a sweep changes nothing. Runs at the start of
// every optimizer pass and again after constant propagation, on the bare
// list (no flow graph lives while it runs).
//
// What it does, each rewrite only on the ICs named and never across a label:
// empty NOPs go; "suspicious loop" for a label that jumps to itself;
// comparisons with 1, -1 and unsigned 0 become comparisons with 0 or are
// decided; a conditional branch to where the next BRA goes goes; constant
// operands fold; a constant first operand of a commutative operation or a
// comparison moves second; operations with 0, 1, -1, over-wide shift
// counts, negative addends and powers of two become cheaper ones; constant
// offsets fold into variable addresses; two constants applied one after the
// other combine; the constant part of an array index moves into the
// address; self-moves and conversions that undo each other go; i-i, i/i and
// i%i become constants.
//
// Never: anything that changes the number, order or width of volatile
// accesses (an IC with a volatile operand or operation type is left as it
// is), floating arithmetic (not associative, and x+0 is not x for -0), a
// rewrite that reads a variable after an IC has changed it.
//
// Reads: the IC list; the variable numbering (compare_operands).
// Changes: the IC list; peephole_ic_count.
// Leaves valid: the variable numbering (no new variables).
#include <cstdio>
#include <unordered_map>

#include "ic_internal.h"
#include "main.h"
#include "opt/opt.h"

long peephole_ic_count;

namespace {


bool trace() { return debug_flags & DEBUG_OPT; }

int code_of(int t) { return t & NQ; }
bool integer_type(int t) { return code_of(t) >= CHAR && code_of(t) <= LLONG; }
// A 32-bit integer: the width of registers and pointers.
bool word_type(int t) { return code_of(t) == INT || code_of(t) == LONG; }
bool unsigned_type(int t) { return (t & UNSIGNED) || code_of(t) == POINTER; }

bool plain_const(const Operand &o) { return (o.flags & (CONSTOBJ | DREFOBJ | VAROBJ)) == CONSTOBJ; }
bool is_varadr(const Operand &o) { return (o.flags & (VAROBJ | VARADR | DREFOBJ)) == (VAROBJ | VARADR); }
// A variable or register read or written as itself (not through it).
bool direct(const Operand &o) {
  return (o.flags & (VAROBJ | REGOBJ)) && !(o.flags & (DREFOBJ | VARADR | CONSTOBJ));
}


int64_t value_of(const Operand &o, int type) { return const_int_bits(&o.value, type & NU); }

void set_int(Operand &o, int type, int64_t v) {
  o = Operand{};
  o.flags = CONSTOBJ;
  int_to_const(&o.value, type & NU, v);
}

bool involves_volatile(const IC *ic) {
  if ((ic->optype | ic->optype2) & VOLATILE) return true;
  return operand_is_volatile(ic->q1) || operand_is_volatile(ic->q2) || operand_is_volatile(ic->z);
}

// Whether writing a may change what b reads (or the reverse): conservative.
bool may_overlap(const Operand &a, const Operand &b) {
  if (!(a.flags & (VAROBJ | REGOBJ)) || !(b.flags & (VAROBJ | REGOBJ))) return false;
  if ((a.flags | b.flags) & DREFOBJ) return true;
  if ((a.flags & VARADR) || (b.flags & VARADR)) return false;  // an address is no storage
  int ra = (a.flags & REGOBJ) ? a.reg : (a.var ? a.var->reg : 0);
  int rb = (b.flags & REGOBJ) ? b.reg : (b.var ? b.var->reg : 0);
  if (ra && ra == rb) return true;
  return a.var && a.var == b.var;
}

bool same(const Operand &a, const Operand &b, int type) { return compare_operands(&a, &b, type) == 0; }

// Reads of each variable in the list (q1, q2, and z's pointer), counted
// when a rule first asks in a sweep and kept up to date by the rewrites
// that move reads, so that "read only here" is a lookup.
struct Reads {
  std::unordered_map<const Var *, long> n;
  bool counted = false;
  void count(const Operand &o, int d) {
    if (counted && (o.flags & VAROBJ) && !(o.flags & VARADR) && o.var) n[o.var] += d;
  }
  void count_ic(const IC *ic, int d) {
    count(ic->q1, d);
    count(ic->q2, d);
    if (ic->z.flags & DREFOBJ) count(ic->z, d);
  }
  // A compiler temporary read `reads` times in the whole list.
  bool temp_read(const Operand &o, long reads) {
    if ((o.flags & (VAROBJ | TEMPOBJ | DREFOBJ | VARADR)) != (VAROBJ | TEMPOBJ) || !o.var) return false;
    const Var *v = o.var;
    if (v->storage_class != AUTO && v->storage_class != REGISTER) return false;
    if (v->flags & VAR_ADDRESS_TAKEN) return false;
    if (!counted) {
      counted = true;
      for (const IC *ic = first_ic; ic; ic = ic->next) count_ic(ic, 1);
    }
    auto it = n.find(v);
    return (it == n.end() ? 0 : it->second) == reads;
  }
  // Its only read is the one the caller looks at.
  bool single_temp(const Operand &o) { return temp_read(o, 1); }
  bool unread_temp(const Operand &o) { return temp_read(o, 0); }
};

void make_assign(IC *ic, const Operand &src, int type) {
  ic->code = ASSIGN;
  ic->optype = type;
  ic->optype2 = 0;
  ic->q1 = src;
  ic->q2 = Operand{};
  ic->q2.value.vmax = type_size_of(type & NQ);
}

// The condition with the operands exchanged.
int mirror(int code) {
  switch (code) {
    case BLT: return BGT;
    case BGT: return BLT;
    case BLE: return BGE;
    case BGE: return BLE;
  }
  return code;
}

// A comparison whose condition only the directly following branch reads.
IC *sole_branch(IC *cmp) {
  IC *b = cmp->next;
  if (!b || !is_cond_branch(b->code) || cmp->z.flags) return nullptr;
  if (b->next && is_cond_branch(b->next->code)) return nullptr;
  return b;
}

// --- 3: comparisons with 1, -1 and unsigned 0.
bool compare_with_small(IC *&ic) {
  if (ic->code != COMPARE || !plain_const(ic->q2) || involves_volatile(ic)) return false;
  int t = ic->optype;
  if (!integer_type(t) && code_of(t) != POINTER) return false;
  IC *br = sole_branch(ic);
  if (!br) return false;
  int64_t v = value_of(ic->q2, t);
  bool uns = unsigned_type(t);
  int b = br->code, to = 0;
  const char *what = nullptr;
  if (v == 0 && uns) {
    if (b == BLT) {
      trace_ic("cmp uns,#0; blt eliminated\n", ic);
      IC *prev = ic->prev;
      remove_ic(br);
      remove_ic(ic);
      ic = prev;
      return true;
    }
    if (b == BGE) {
      trace_ic("cmp uns,#0; bge to bra\n", ic);
      br->code = BRA;
      br->q1 = Operand{};
      IC *prev = ic->prev;
      remove_ic(ic);
      ic = prev;
      return true;
    }
    if (b == BLE) to = BEQ, what = "cmp uns,#0; ble to beq\n";
    if (b == BGT) to = BNE, what = "cmp uns,#0; bgt to bne\n";
  } else if (v == 1 && integer_type(t)) {
    if (b == BGE) to = BGT, what = "cmp #1 replaced by cmp #0(1)\n";
    if (b == BLT) to = BLE, what = "cmp #1 replaced by cmp #0(2)\n";
  } else if (v == 1 && uns) {
    if (b == BLT) to = BEQ, what = "cmp uns,#1; blt to cmp #0;beq\n";
    if (b == BGE) to = BNE, what = "cmp uns,#1; bge to cmp #0;bne\n";
  } else if (v == -1 && !uns) {
    if (b == BGT) to = BGE, what = "cmp #-1 replaced by cmp #0(1)\n";
    if (b == BLE) to = BLT, what = "cmp #-1 replaced by cmp #0\n(2)";
  }
  if (!to) return false;
  br->code = to;
  set_int(ic->q2, t, 0);
  trace_ic(what, ic);
  return true;
}

// --- 4: a conditional branch to where the next BRA goes anyway.
bool branch_before_bra(IC *&ic) {
  if (!is_cond_branch(ic->code)) return false;
  IC *n = ic->next;
  if (!n || n->code != BRA || n->optype != ic->optype) return false;
  IC *p = ic->prev;
  bool cmp = p && (p->code == TEST || p->code == COMPARE) && !p->z.flags;
  if (cmp && involves_volatile(p)) return false;  // its read must stay, and a branch after it
  if (trace()) printf("removing bcc followed by bra\n");
  remove_ic(ic);
  ic = p;
  if (cmp) {
    trace_ic("removing comparison:\n", p);
    ic = p->prev;
    remove_ic(p);
  }
  return true;
}

// --- 5: constant operands.
bool fold_constants(IC *&ic) {
  if (ic->code == COMPARE && is_varadr(ic->q1) && is_varadr(ic->q2) && ic->q1.var == ic->q2.var &&
      code_of(ic->optype) == POINTER && !involves_volatile(ic)) {
    // Addresses in one object compare as their offsets.
    int64_t a = ic->q1.value.vmax, b = ic->q2.value.vmax;
    set_int(ic->q1, LONG, a < b ? -1 : a > b ? 1 : 0);
    set_int(ic->q2, LONG, 0);
    ic->optype = LONG;
  } else if (!plain_const(ic->q1) || (ic->q2.flags && !plain_const(ic->q2))) {
    return false;
  }
  bool comparison = ic->code == TEST || ic->code == COMPARE;
  // A condition two branches read is decided for both or for none.
  if (comparison && ic->next && is_cond_branch(ic->next->code) && !sole_branch(ic)) return false;
  IC *prev = ic->prev;
  if (!fold_ic(nullptr, ic)) return false;
  if (comparison) ic = prev;  // it went (or became an empty NOP that goes next)
  return true;
}

// --- 6: a constant first operand goes second.
bool constant_second(IC *ic) {
  int c = ic->code;
  if (!plain_const(ic->q1) || !ic->q2.flags || plain_const(ic->q2)) return false;
  if (c == COMPARE) {
    IC *br = sole_branch(ic);
    if (!br) return false;
    br->code = mirror(br->code);
  } else if (c != ADD && c != MULT && c != OR && c != XOR && c != AND) {
    return false;
  }
  Operand t = ic->q1;
  ic->q1 = ic->q2;
  ic->q2 = t;
  trace_ic("swapped commutative op:\n", ic);
  return true;
}

// k when v is 2^k, else -1.
int power_of_two(uint64_t v) {
  if (!v || (v & (v - 1))) return -1;
  int k = 0;
  while (v >>= 1) k++;
  return k;
}

// --- 7: operations with a constant second operand.
bool constant_operand(IC *ic) {
  int c = ic->code;
  if (!plain_const(ic->q2) || !ic->q1.flags || plain_const(ic->q1) || involves_volatile(ic)) return false;
  if (!integer_type(ic->optype)) return false;
  int t = ic->optype, t2 = q2_type(ic);
  if (!integer_type(t2)) return false;
  int64_t v = value_of(ic->q2, t2);
  bool uns2 = unsigned_type(t2);
  bool pointer = c == ADDI2P || c == SUBIFP;
  int rtype = pointer ? ic->optype2 : t;
  int64_t width = 8 * type_size_of(code_of(t));
  if (v == 0) {
    if (c == ADD || c == SUB || pointer || c == OR || c == XOR || c == LSHIFT || c == RSHIFT) {
      make_assign(ic, ic->q1, rtype);
      trace_ic("operation converted to simple assignment:\n", ic);
      return true;
    }
    if (c == MULT || c == AND || c == DIV || c == MOD) {
      if (c == DIV || c == MOD) {
        message_ic.active = true;
        message_ic.line = ic->line;
        message_ic.file = ic->file;
        report(210);
        message_ic.active = false;
      }
      Operand zero;
      set_int(zero, t, 0);
      make_assign(ic, zero, t);
      trace_ic("operation converted to ASSIGN 0:\n", ic);
      return true;
    }
    return false;
  }
  if (v == 1 && (c == MULT || c == DIV)) {
    make_assign(ic, ic->q1, t);
    trace_ic("operation converted to simple assignment:\n", ic);
    return true;
  }
  if (v == -1 && !uns2 && (c == MULT || c == DIV)) {
    ic->code = MINUS;
    ic->q2 = Operand{};
    trace_ic("MULT/DIV with (-1) converted to MINUS:\n", ic);
    return true;
  }
  if (c == LSHIFT || c == RSHIFT) {
    bool wide = uns2 ? static_cast<uint64_t>(v) >= static_cast<uint64_t>(width) : v >= width;
    if (!wide) return false;
    if (c == LSHIFT || (t & UNSIGNED)) {
      Operand zero;
      set_int(zero, t, 0);
      make_assign(ic, zero, t);
      trace_ic("lshift converted to ASSIGN 0:\n", ic);
      return true;
    }
    set_int(ic->q2, t2, width - 1);
    trace_ic("rshift changed to maxlength:\n", ic);
    return true;
  }
  if ((c == ADD || c == SUB || pointer) && !uns2 && v < 0) {
    Operand n;
    set_int(n, t2, -v);
    if (value_of(n, t2) != -v) return false;  // the type's most negative value
    ic->q2 = n;
    ic->code = c == ADD ? SUB : c == SUB ? ADD : c == ADDI2P ? SUBIFP : ADDI2P;
    trace_ic("SUB converted to ADD:\n", ic);
    return true;
  }
  if (!uns2 && v <= 0) return false;
  int k = power_of_two(static_cast<uint64_t>(v));
  if (k < 0) return false;
  bool uns = t & UNSIGNED;
  if (c == MULT) {
    ic->code = LSHIFT;
    ic->optype2 = INT;
    set_int(ic->q2, INT, k);
    trace_ic("MULT converted to LSHIFT:\n", ic);
    return true;
  }
  if (c == DIV && uns) {
    ic->code = RSHIFT;
    ic->optype2 = INT;
    set_int(ic->q2, INT, k);
    trace_ic("DIV converted to RSHIFT:\n", ic);
    return true;
  }
  if (c == MOD && uns) {
    ic->code = AND;
    set_int(ic->q2, t, static_cast<int64_t>((uint64_t{1} << k) - 1));
    trace_ic("MOD converted to AND:\n", ic);
    return true;
  }
  return false;
}

bool pointer_step(const IC *ic) {
  return (ic->code == ADDI2P || ic->code == SUBIFP) && word_type(ic->optype) && plain_const(ic->q2);
}

// --- 8: constant offsets of variable addresses.
bool address_offset(IC *ic, Reads &reads) {
  if (involves_volatile(ic)) return false;
  if (is_varadr(ic->q1) && pointer_step(ic)) {
    int64_t v = value_of(ic->q2, ic->optype);
    Operand a = ic->q1;
    a.value.vmax += ic->code == ADDI2P ? v : -v;
    make_assign(ic, a, ic->optype2);
    trace_ic("add/sub #var,#const changed to assign:\n", ic);
    return true;
  }
  // p = &v + y; z = p + c  ->  z = &v+c + y (p read only there).
  IC *p = ic->prev;
  if (!pointer_step(ic) || !p || p->code != ADDI2P || !is_varadr(p->q1) || plain_const(p->q2)) return false;
  if (p->optype != ic->optype || p->optype2 != ic->optype2 || !word_type(p->optype) || involves_volatile(p)) return false;
  if (!same(p->z, ic->q1, p->optype2) || !reads.single_temp(ic->q1) || may_overlap(p->z, p->q2)) return false;
  if (trace()) {
    printf("rearranging ADDI2P to fold VARADR+const\n");
    print_ic(stdout, p);
    print_ic(stdout, ic);
  }
  int64_t v = value_of(ic->q2, ic->optype);
  Operand a = p->q1;
  a.value.vmax += ic->code == ADDI2P ? v : -v;
  reads.count(ic->q1, -1);
  ic->code = ADDI2P;
  ic->q1 = a;
  ic->q2 = p->q2;
  reads.count(ic->q2, 1);
  if (reads.unread_temp(p->z)) {
    reads.count_ic(p, -1);
    remove_ic(p);
  }
  return true;
}

// The kind of an operation for associativity: ADD and SUB are one kind.
int assoc_kind(int c) {
  switch (c) {
    case ADD: case SUB: return ADD;
    case ADDI2P: case SUBIFP: return ADDI2P;
    case MULT: case AND: case OR: case XOR: return c;
  }
  return 0;
}

int64_t combine(int c1, int64_t v1, int c2, int64_t v2) {
  uint64_t a = static_cast<uint64_t>(v1), b = static_cast<uint64_t>(v2);
  switch (c2) {
    case ADD: case SUB: case ADDI2P: case SUBIFP: {
      uint64_t s1 = (c1 == SUB || c1 == SUBIFP) ? 0 - a : a;
      uint64_t s2 = (c2 == SUB || c2 == SUBIFP) ? 0 - b : b;
      return static_cast<int64_t>(s1 + s2);
    }
    case MULT: return static_cast<int64_t>(a * b);
    case AND: return static_cast<int64_t>(a & b);
    case OR: return static_cast<int64_t>(a | b);
    case XOR: return static_cast<int64_t>(a ^ b);
  }
  ierror("opt");
  return 0;
}

// --- 9: t = x op c1; z = t op c2  ->  z = x op (c1 op c2).
bool associate(IC *&ic, Reads &reads) {
  int k = assoc_kind(ic->code);
  IC *p = ic->prev;
  if (!k || !p || assoc_kind(p->code) != k || !plain_const(ic->q2) || !plain_const(p->q2)) return false;
  if (!word_type(ic->optype) || p->optype != ic->optype || p->optype2 != ic->optype2) return false;
  if (!direct(p->q1) || !direct(p->z) || may_overlap(p->z, p->q1)) return false;
  if (!same(p->z, ic->q1, q1_type(ic)) || involves_volatile(ic) || involves_volatile(p)) return false;
  int64_t v = combine(p->code, value_of(p->q2, p->optype), ic->code, value_of(ic->q2, ic->optype));
  trace_ic("using associativity(1) with:\n", p);
  trace_ic("using associativity(2) with:\n", ic);
  if (k == ADD) ic->code = ADD;
  if (k == ADDI2P) ic->code = ADDI2P;
  set_int(ic->q2, ic->optype, v);
  reads.count(ic->q1, -1);
  ic->q1 = p->q1;
  reads.count(ic->q1, 1);
  if (reads.unread_temp(p->z)) {
    if (trace()) printf("must remove first operation\n");
    reads.count_ic(p, -1);
    remove_ic(p);
  }
  return true;
}

// --- 10: the constant part of an array index moves into the address.
// (1) t1 = x +- c; t2 = t1 * s (or << k); p2 = p + t2
//     -> t2 = x * s; p2 = p + t2; p2 = p2 +- c*s  (with p an address:
//        p2 = p +- c*s; t2 = x * s; p2 = p2 + t2, so that the constant
//        folds into it)
// (2) t = x +- y; p2 = p + t  ->  p2 = p +- y; p2 = p2 + x
bool array_access(IC *&ic, Reads &reads) {
  IC *a = ic, *m = a->next, *p = m ? m->next : nullptr;
  if ((a->code != ADD && a->code != SUB) || !word_type(a->optype) || involves_volatile(a)) return false;
  if (a->use_list || a->change_list) return false;
  if (m && p && (m->code == MULT || m->code == LSHIFT) && p->code == ADDI2P && plain_const(a->q2) &&
      plain_const(m->q2) && m->optype == a->optype && p->optype == a->optype && !involves_volatile(m) &&
      !involves_volatile(p) && !m->use_list && !p->use_list && direct(a->q1) && direct(p->z) &&
      same(m->q1, a->z, m->optype) && same(p->q2, m->z, p->optype) && reads.single_temp(m->q1) &&
      reads.single_temp(p->q2) && !may_overlap(p->z, a->q1) && !may_overlap(p->z, p->q2) &&
      !may_overlap(m->z, a->q1)) {
    int64_t s = value_of(m->q2, q2_type(m));
    if (m->code == LSHIFT) {
      if (s < 0 || s >= 32) return false;
      s = int64_t{1} << s;
    }
    if (trace()) {
      printf("rearranging array-access(1):\n");
      print_ic(stdout, a);
      print_ic(stdout, m);
      print_ic(stdout, p);
    }
    uint64_t cs = static_cast<uint64_t>(value_of(a->q2, a->optype)) * static_cast<uint64_t>(s);
    Operand x = a->q1;
    reads.count(m->q1, -1);
    m->q1 = x;
    reads.count(x, 1);
    reads.count(a->q1, -1);
    a->code = a->code == ADD ? ADDI2P : SUBIFP;
    a->optype2 = p->optype2;
    a->z = p->z;
    set_int(a->q2, a->optype, static_cast<int64_t>(cs));
    if (is_varadr(p->q1)) {
      // a: p2 = p +- cs, in front; p adds to p2.
      a->q1 = p->q1;
      p->q1 = p->z;
      reads.count(p->q1, 1);
    } else {
      if (trace()) printf("reversing\n");
      a->q1 = p->z;
      reads.count(a->q1, 1);
      IC *prev = a->prev;
      move_ic(p, a);
      ic = prev;
    }
    return true;
  }
  // (2)
  IC *n = a->next;
  if (!n || n->code != ADDI2P || n->optype != a->optype || plain_const(a->q1) || !direct(a->z) ||
      !same(n->q2, a->z, n->optype) || !reads.single_temp(n->q2) || involves_volatile(n) || !direct(n->z))
    return false;
  if (may_overlap(n->z, a->q1) || may_overlap(n->z, a->q2)) return false;
  if (trace()) {
    printf("rearranging array-access(2):\n");
    print_ic(stdout, a);
    print_ic(stdout, n);
  }
  Operand x = a->q1;
  reads.count(a->q1, -1);
  reads.count(n->q2, -1);
  a->code = a->code == ADD ? ADDI2P : SUBIFP;
  a->optype2 = n->optype2;
  a->q1 = n->q1;
  a->z = n->z;
  reads.count(a->q1, 1);
  n->q1 = n->z;
  reads.count(n->q1, 1);
  n->q2 = x;
  reads.count(x, 1);
  return true;
}

// --- 11: self-moves; conversions that undo each other.
bool redundant_move(IC *&ic, Reads &reads) {
  if (ic->code == ASSIGN && (ic->z.flags & (VAROBJ | REGOBJ)) && !(ic->z.flags & VARADR) &&
      (ic->q1.flags & ~TEMPOBJ) == (ic->z.flags & ~TEMPOBJ) && ic->q1.var == ic->z.var &&
      ic->q1.reg == ic->z.reg && ic->q1.value.vmax == ic->z.value.vmax && ic->q1.dtype == ic->z.dtype &&
      !involves_volatile(ic)) {
    trace_ic("removing redundant move:\n", ic);
    IC *prev = ic->prev;
    reads.count_ic(ic, -1);
    remove_ic(ic);
    ic = prev;
    return true;
  }
  IC *n = ic->next;
  if (ic->code != CONVERT || !n || !direct(ic->q1) || !direct(ic->z) || involves_volatile(ic) ||
      involves_volatile(n) || may_overlap(ic->z, ic->q1))
    return false;
  int from = ic->optype2, to = ic->optype;
  auto scalar = [](int t) { return integer_type(t) || code_of(t) == POINTER || is_float_code(t); };
  if (!scalar(from) || !scalar(to)) return false;
  bool wider = type_size_of(code_of(to)) >= type_size_of(code_of(from));
  if (n->code == CONVERT && code_of(n->optype2) == code_of(to) && code_of(n->optype) == code_of(from) && wider &&
      is_float_code(from) == is_float_code(to) && same(n->q1, ic->z, n->optype2)) {
    if (trace()) {
      printf("propagating CONVERTS:\n");
      print_ic(stdout, ic);
      print_ic(stdout, n);
    }
    reads.count(n->q1, -1);
    make_assign(n, ic->q1, n->optype);
    reads.count(n->q1, 1);
    return true;
  }
  if ((n->code == ADDI2P || n->code == SUBIFP) && (n->optype & NU) == (to & NU) && wider &&
      (from & UNSIGNED) && word_type(from) && same(n->q2, ic->z, n->optype)) {
    if (trace()) {
      printf("propagating CONVERT/ADDI2P:\n");
      print_ic(stdout, ic);
      print_ic(stdout, n);
    }
    reads.count(n->q2, -1);
    n->q2 = ic->q1;
    n->optype = from & ~VOLATILE;
    reads.count(n->q2, 1);
    return true;
  }
  return false;
}

// --- 12: i-i, i/i, i%i.
bool same_operands(IC *ic, Reads &reads) {
  int c = ic->code;
  if ((c != SUB && c != DIV && c != MOD) || !integer_type(ic->optype) || involves_volatile(ic)) return false;
  if (!(ic->q1.flags & (VAROBJ | REGOBJ)) || !same(ic->q1, ic->q2, ic->optype)) return false;
  trace_ic("i-i, i/i, i%i converted to ASSIGN 0/1:\n", ic);
  reads.count_ic(ic, -1);
  Operand k;
  set_int(k, ic->optype, c == DIV ? 1 : 0);
  make_assign(ic, k, ic->optype);
  if (ic->z.flags & DREFOBJ) reads.count(ic->z, 1);
  return true;
}

// A label (or a run of labels) followed by a jump back to one of them.
bool suspicious_loop(const IC *ic) {
  if (ic->code != LABEL || (ic->prev && ic->prev->code == LABEL)) return false;
  const IC *n = ic;
  while (n->next && n->next->code == LABEL) n = n->next;
  const IC *bra = n->next;
  if (!bra || bra->code != BRA) return false;
  bool back = false;
  for (const IC *l = ic; l != bra; l = l->next) back |= l->optype == bra->optype;
  if (back && !warned_suspicious_loop) {
    warned_suspicious_loop = true;
    message_ic.active = true;
    message_ic.line = bra->line;
    message_ic.file = bra->file;
    report(208);
    message_ic.active = false;
  }
  return false;
}

// One IC: the first rule that applies. ic may become the IC before it (or
// none, the list's head) when the rule deletes it.
bool rewrite(IC *&ic, Reads &reads) {
  suspicious_loop(ic);
  return compare_with_small(ic) || branch_before_bra(ic) || fold_constants(ic) || constant_second(ic) ||
         constant_operand(ic) || address_offset(ic, reads) || associate(ic, reads) || array_access(ic, reads) ||
         redundant_move(ic, reads) || same_operands(ic, reads);
}

bool sweep() {
  if (trace()) printf("searching for peephole optimizations\n");
  Reads reads;
  bool repeat = false;
  long count = 0;
  for (IC *ic = first_ic; ic; ic = ic ? ic->next : first_ic) {
    if (ic->code == NOP && !ic->q1.flags && !ic->q2.flags && !ic->z.flags) {
      if (trace()) printf("removing nop\n");
      IC *prev = ic->prev;
      remove_ic(ic);
      ic = prev;
      repeat = true;
      continue;
    }
    count++;
    if (rewrite(ic, reads)) repeat = true;
  }
  peephole_ic_count = count;
  return repeat;
}

}  // namespace

int ic_peephole() {
  int changed = 0;
  while (sweep()) changed = 1;
  return changed;
}
