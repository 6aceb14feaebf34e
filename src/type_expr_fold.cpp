// Constant folding and algebraic simplification of checked trees: the
// pre-check folding pass over constant operands, binary folding with
// commutation and re-association, the identities for 0, 1 and -1, and the
// folding of constant offsets into addresses. Arithmetic is done in the
// widest signed, unsigned and floating values at once and stored back in
// the result type, so results wrap at the target's widths.
#include <cinttypes>
#include <cstring>

#include "declaration.h"
#include "main.h"
#include "type_expr.h"
#include "type_expr_internal.h"

// The value passes through shared state: set_max_int or set_max_uint fills the widest values, and
// store_const then writes them to v in the type given by flags. Nothing that loads or sets another
// constant may come between the two calls.
void set_const_int(ConstValue &v, int flags, uint64_t bits) {
  if (flags & UNSIGNED)
    set_max_uint(bits);
  else
    set_max_int((int64_t)bits);
  store_const(&v, flags & (NU | BOOL_QUAL));
}

void set_const_float(ConstValue &v, int flags, long double x) {
  set_max_float((double)x);
  store_const(&v, flags & NU);
}

namespace {

// An ENUM is read as plain INT, without its UNSIGNED bit. Other codes keep that bit, because it
// decides how load_const widens the value.
int const_code(int flags) {
  int c = flags & NQ;
  return c == ENUM ? INT : flags & NU;
}

}  // namespace

// The result is returned by value because the next load_const overwrites the shared widest values.
// The same holds for the two readers below.
int64_t const_as_int(const ConstValue &v, int flags) {
  load_const(&v, const_code(flags));
  return max_int_value;
}

uint64_t const_as_uint(const ConstValue &v, int flags) {
  load_const(&v, const_code(flags));
  return max_uint_value;
}

long double const_as_float(const ConstValue &v, int flags) {
  load_const(&v, const_code(flags));
  return max_float_value;
}

// Callers read n->type->flags as soon as this returns true, hence the test for a type. A PCONSTANT
// may still hold an operand with side effects in left, so true does not mean that the node can be
// dropped.
bool is_constant_node(const ExprNode *n) {
  int k = node_kind(n);
  return (k == CONSTANT || k == PCONSTANT) && n->type;
}

// Accepts a null n and leaves value untouched on false. PCONSTANT nodes are refused, so a constant
// that still carries side effects does not count.
bool integer_constant(const ExprNode *n, int64_t &value) {
  if (!n || node_kind(n) != CONSTANT || !n->type || !is_integer_code(n->type->flags))
    return false;
  value = const_as_int(n->value, n->type->flags);
  return true;
}

namespace {

// One constant in all three representations.
struct Num {
  int64_t s;
  uint64_t u;
  long double f;
};

// Copies all three values out of the shared state, so that both operands of a binary node can be
// held at the same time.
Num load_num(const ExprNode *n) {
  load_const(&n->value, const_code(n->type->flags));
  return {max_int_value, max_uint_value, (long double)max_float_value};
}

// Only the member matching flags is stored, so the others may be meaningless. A comparison, for
// example, leaves r.f at 0 and is stored through r.s as INT.
void store_num(ExprNode *n, int flags, const Num &r) {
  if (is_float_code(flags))
    set_const_float(n->value, flags, r.f);
  else if (flags & UNSIGNED)
    set_const_int(n->value, flags, r.u);
  else
    set_const_int(n->value, flags, (uint64_t)r.s);
}

bool is_zero(const Num &b, int type) { return is_float_code(type) ? b.f == 0 : b.u == 0; }

// The type selects which member is compared. As int, -1 LESS 1 gives 1; as unsigned, the same bits
// are the largest value and the result is 0.
int compare(int kind, const Num &a, const Num &b, int type) {
  int c;
  if (is_float_code(type))
    c = a.f < b.f ? -1 : a.f > b.f;
  else if (type & UNSIGNED)
    c = a.u < b.u ? -1 : a.u > b.u;
  else
    c = a.s < b.s ? -1 : a.s > b.s;
  switch (kind) {
    case EQUAL: return c == 0;
    case NOTEQUAL: return c != 0;
    case LESS: return c < 0;
    case LESSEQ: return c <= 0;
    case GREATER: return c > 0;
    case GREATEREQ: return c >= 0;
  }
  return 0;
}

// Integer division in the operand type: the widest values were loaded from
// that type, so signed ones are sign-extended and unsigned ones are not.
Num divide(int kind, const Num &a, const Num &b) {
  Num r{};
  if (kind == DIV) {
    // INT64_MIN / -1 overflows and can trap on the host, so the wrapped quotient is given
    // directly; the remainder by -1 is 0 for the same reason. The signed half also runs for
    // unsigned operands, so the guards matter there too. The divisor must be nonzero, which
    // evaluate checks first.
    r.s = (a.s == INT64_MIN && b.s == -1) ? a.s : a.s / b.s;
    r.u = a.u / b.u;
  } else {
    r.s = (b.s == -1) ? 0 : a.s % b.s;
    r.u = a.u % b.u;
  }
  r.f = (long double)r.s;
  return r;
}

// Evaluates `a kind b` computed in `type`; false when the operation cannot be
// folded in that type.
bool evaluate(int kind, const Num &a, const Num &b, int type, Num &r) {
  bool integer = is_integer_code(type) || (type & NQ) == POINTER;
  // A host shift by 64 or more is undefined, so only the low six bits of the count are used: a
  // count of 65 shifts by 1.
  unsigned count = (unsigned)(b.u & 63);
  r = Num{};
  switch (kind) {
    case ADD: case PMULT: case MULT: case SUB: {
      bool mul = kind == MULT || kind == PMULT;
      r.u = mul ? a.u * b.u : kind == ADD ? a.u + b.u : a.u - b.u;
      // Signed overflow is undefined in C++, so the sum, difference or product is formed in
      // uint64_t and cast back. It wraps in 64 bits here, and storing it cuts it to the result
      // type.
      r.s = (int64_t)(mul ? (uint64_t)a.s * (uint64_t)b.s
                          : kind == ADD ? (uint64_t)a.s + (uint64_t)b.s
                                        : (uint64_t)a.s - (uint64_t)b.s);
      r.f = mul ? a.f * b.f : kind == ADD ? a.f + b.f : a.f - b.f;
      return true;
    }
    case DIV: case MOD:
      if (kind == MOD && !integer) return false;
      // Division by a constant zero is reported but still counts as folded: r stays 0, the node
      // becomes that constant and checking goes on. The early return also keeps divide from
      // running with a zero divisor.
      if (is_zero(b, type)) {
        report(84);
        return true;
      }
      if (!integer) {
        r.f = a.f / b.f;
        return true;
      }
      r = divide(kind, a, b);
      return true;
    case AND: case OR: case XOR: case LSHIFT: case RSHIFT:
      if (!integer) return false;
      if (kind == AND) r.u = a.u & b.u;
      if (kind == OR) r.u = a.u | b.u;
      if (kind == XOR) r.u = a.u ^ b.u;
      if (kind == LSHIFT) r.u = a.u << count;
      // An unsigned operand is filled with zero bits, a signed one with its sign, so -8 >> 1 gives
      // -4.
      if (kind == RSHIFT) r.u = (type & UNSIGNED) ? a.u >> count : (uint64_t)(a.s >> count);
      r.s = (int64_t)r.u;
      return true;
    case EQUAL: case NOTEQUAL: case LESS: case LESSEQ: case GREATER: case GREATEREQ:
      r.s = compare(kind, a, b, type);
      r.u = (uint64_t)r.s;
      return true;
    case LAND: case LOR: {
      bool x = !is_zero(a, type), y = !is_zero(b, type);
      r.s = kind == LAND ? (x && y) : (x || y);
      r.u = (uint64_t)r.s;
      return true;
    }
  }
  return false;
}

bool is_comparison(int kind) { return kind >= EQUAL && kind <= GREATEREQ; }

// The type in which a binary constant node is computed.
int operation_type(const ExprNode *n) {
  // Comparisons and logical operators are computed in the common type of their operands, not in
  // the node's own type: -1 < 1U is compared as unsigned and gives 0. A shift takes the promoted
  // type of its left operand alone. The remaining operators use the node's type, or the common
  // operand type while the node has none yet.
  int k = node_kind(n);
  int lt = n->left->type->flags, rt = n->right->type->flags;
  if (is_comparison(k) || k == LAND || k == LOR) {
    if ((lt & NQ) == POINTER || (rt & NQ) == POINTER) return POINTER;
    return arith_type(lt, rt);
  }
  if (n->type && k != LSHIFT && k != RSHIFT) return n->type->flags & NU;
  if (k == LSHIFT || k == RSHIFT) return promote(lt);
  return arith_type(lt, rt);
}

// The stored type can differ from the computing type: 1.5 < 2.5 is compared as floating point but
// stored as INT.
int result_type(const ExprNode *n, int op_type) {
  int k = node_kind(n);
  if (is_comparison(k) || k == LAND || k == LOR) return INT;
  if (n->type) return n->type->flags & NU;
  return op_type;
}

}  // namespace

// Turns n into a constant without setting its value. Callers must read the operands before the
// call, since it may free them, and store the value after it, since the type may be replaced here.
// Operands with side effects stay as children, so that they are still evaluated.
void make_constant(ExprNode *n, int flags) {
  ExprNode *l = n->left, *r = n->right;
  bool keep_left = l && l->sidefx, keep_right = r && r->sidefx;
  if (!keep_left) free_expression(l);
  if (!keep_right) free_expression(r);
  n->left = keep_left ? l : nullptr;
  n->right = keep_right ? r : nullptr;
  // A lone kept operand moves to the left, so n->left by itself tells whether anything was kept.
  if (!keep_left && keep_right) {
    n->left = r;
    n->right = nullptr;
  }
  for (ArgNode *a = n->args; a;) {
    ArgNode *next = a->next;
    free_expression(a->arg);
    delete a;
    a = next;
  }
  n->args = nullptr;
  bool kept = n->left != nullptr;
  n->kind = kept || n->kind == PMULT ? PCONSTANT : CONSTANT;
  n->lvalue = 0;
  n->sidefx = kept;
  // The type record is kept when its base code and UNSIGNED bit already fit, and is replaced only
  // otherwise.
  if (!n->type || (n->type->flags & NQ) != (flags & NQ) ||
      (n->type->flags & UNSIGNED) != (flags & UNSIGNED)) {
    freetyp(n->type);
    n->type = new_type(flags);
  }
  n->depth = kept ? n->left->depth + 1 : 1;
}

bool fold_constant_binary(ExprNode *n) {
  if (!n->left || !n->right || !is_constant_node(n->left) || !is_constant_node(n->right))
    return false;
  int op = operation_type(n);
  Num r;
  if (!evaluate(node_kind(n), load_num(n->left), load_num(n->right), op, r)) return false;
  int rt = result_type(n, op);
  int kind = node_kind(n);
  make_constant(n, rt);
  if (kind == PMULT) n->kind = PCONSTANT;
  store_num(n, rt, r);
  if (debug_flags & 1) printf("did simple constant folding\n");
  return true;
}

// Without a node type, MINUS and BITNOT take the promoted operand type, so the negation of a char
// constant is an int. LOGNOT gives INT in every case.
bool fold_constant_unary(ExprNode *n) {
  int k = node_kind(n);
  if ((k != MINUS && k != BITNOT && k != LOGNOT) || !n->left || !is_constant_node(n->left))
    return false;
  int lt = n->left->type->flags;
  Num a = load_num(n->left), r{};
  int rt;
  if (k == LOGNOT) {
    r.s = is_float_code(lt) ? a.f == 0 : a.u == 0;
    r.u = (uint64_t)r.s;
    rt = INT;
  } else if (k == MINUS) {
    if (!is_arith_code(lt)) return false;
    // Subtracting in uint64_t makes INT64_MIN wrap to itself instead of overflowing.
    r.s = (int64_t)(0 - (uint64_t)a.s);
    r.u = 0 - a.u;
    r.f = -a.f;
    rt = n->type ? n->type->flags & NU : (is_float_code(lt) ? lt & NU : promote(lt));
  } else {
    if (!is_integer_code(lt)) return false;
    r.s = ~a.s;
    r.u = ~a.u;
    rt = n->type ? n->type->flags & NU : promote(lt);
  }
  make_constant(n, rt);
  store_num(n, rt, r);
  return true;
}

// Children are folded before their parent, so constants travel upwards: in 2 * 3 + 4 the product
// becomes 6 first and the sum then folds to 10. Comparisons, LAND and LOR are not folded in this
// pass, though their operands are.
void simple_fold(ExprNode *n) {
  if (!n) return;
  int k = node_kind(n);
  if (k == LOWERED) return;  // an operand checked already
  // Here the right-hand node shares its left child with n. Folding the shared child once and then
  // only the other operand avoids walking the same subtree twice.
  if (k == ASSIGN_ADD && n->right && n->right->left == n->left) {
    simple_fold(n->left);
    simple_fold(n->right->right);
    return;
  }
  simple_fold(n->left);
  simple_fold(n->right);
  for (ArgNode *a = n->args; a; a = a->next) simple_fold(a->arg);
  if (k == IDENTIFIER && enumerator_to_constant(n)) return;
  switch (k) {
    case OR: case XOR: case AND: case LSHIFT: case RSHIFT:
    case ADD: case SUB: case MULT: case DIV: case MOD:
      if (fold_constant_binary(n) && (debug_flags & 1)) printf("did simple_alg constant folding\n");
      return;
    case MINUS: case BITNOT: case LOGNOT:
      fold_constant_unary(n);
      return;
  }
}

// --- Simplification after checking --------------------------------------------

namespace {

bool commutative(int k) {
  return k == OR || k == XOR || k == AND || k == ADD || k == MULT || k == PMULT;
}

// PMULT is missing although commutative accepts it, so reassociate leaves PMULT nodes alone.
bool associative(int k) { return k == OR || k == XOR || k == AND || k == ADD || k == MULT; }

bool const_equals(const ExprNode *n, int64_t v) {
  if (!is_constant_node(n)) return false;
  int f = n->type->flags;
  if (is_float_code(f)) return const_as_float(n->value, f) == (long double)v;
  if (!is_integer_code(f) && (f & NQ) != POINTER) return false;
  return const_as_int(n->value, f) == v;
}

// Replaces `n` by its child `keep` (the other child is released).
void replace_by_child(ExprNode *n, ExprNode *keep) {
  // The other child is dropped without being evaluated, so callers must first make sure that it
  // has no side effects.
  ExprNode *other = n->left == keep ? n->right : n->left;
  free_expression(other);
  freetyp(n->type);
  *n = *keep;
  // The children of keep now belong to n, so only the emptied node is deleted; free_expression
  // would release them as well. Copying into n also keeps the parent's pointer to it valid.
  delete keep;
}

void turn_into_minus(ExprNode *n, ExprNode *operand) {
  ExprNode *other = n->left == operand ? n->right : n->left;
  free_expression(other);
  n->kind = MINUS;
  n->left = operand;
  n->right = nullptr;
  n->sidefx = operand->sidefx;
  n->depth = operand->depth + 1;
  fold_constant_unary(n);
}

// An operand with side effects survives in make_constant, so f() * 0 still calls f and then yields
// 0.
void turn_into_zero(ExprNode *n) {
  int flags = n->type->flags & NU;
  make_constant(n, flags);
  set_const_int(n->value, flags, 0);
}

// The node becomes its left operand, type included, so only where that
// operand already has the node's type: (x + 0U) is unsigned and (c + 0)
// is int even when x is int and c is char.
bool may_replace_by_left(const ExprNode *n) {
  if (n->right->sidefx) return false;
  bool node_ptr = (n->type->flags & NQ) == POINTER;
  bool left_ptr = (n->left->type->flags & NQ) == POINTER;
  if (node_ptr) return left_ptr;
  return (n->type->flags & NU) == (n->left->type->flags & NU);
}

void exchange_operands(ExprNode *n) {
  ExprNode *t = n->left;
  n->left = n->right;
  n->right = t;
  if (debug_flags & 1) printf("exchanged commutative constant operand\n");
}

// (x op c1) op c2 -> (c2 op c1) op x, so that the constants meet and fold.
bool reassociate(ExprNode *n, const Type *context) {
  // In (x + 3) + 4, swapping x with 4 makes the inner node 4 + 3, which folds to 7. The outer node
  // is then 7 + x, and its own fold_binary call turns it into x + 7.
  int k = node_kind(n);
  ExprNode *inner = n->left;
  if (!associative(k) || node_kind(inner) != k || !is_constant_node(n->right) ||
      !is_constant_node(inner->right))
    return false;
  int f = n->type->flags;
  // Regrouping can change the rounding of floating results, so it needs fp_associative.
  if (!(is_integer_code(f) || (is_float_code(f) && fp_associative))) return false;
  // Both operations must wrap at the same width. If the inner sum is a 32-bit unsigned and the
  // outer one is 64 bits wide, adding the constants first would lose the inner wrap.
  if ((inner->type->flags & NU) != (f & NU)) return false;
  ExprNode *x = inner->left;
  inner->left = n->right;
  n->right = x;
  if (debug_flags & 1) printf("Vertausche Add-Nodes\n");
  fold_binary(inner, context);
  fold_binary(n, context);
  return true;
}

// Commutative kinds need no case here, because fold_binary has already moved a lone constant to
// the right.
bool zero_left(ExprNode *n) {
  int k = node_kind(n);
  if (commutative(k) || !const_equals(n->left, 0)) return false;
  if (k == SUB && !n->left->sidefx) {
    if (debug_flags & 1) printf("0-a->-a\n");
    turn_into_minus(n, n->right);
    return true;
  }
  if (k == DIV || k == MOD || k == LSHIFT || k == RSHIFT) {
    if (debug_flags & 1) printf("0/%%<<>>a->0\n");
    turn_into_zero(n);
    return true;
  }
  return false;
}

bool constant_right(ExprNode *n) {
  int k = node_kind(n);
  ExprNode *r = n->right;
  // A PCONSTANT still carrying side effects must stay to be evaluated.
  if (!is_constant_node(r) || r->left || r->sidefx) return false;
  bool is_signed = !(n->type->flags & UNSIGNED);
  if (const_equals(r, 1) && (k == MULT || k == PMULT || k == DIV) && may_replace_by_left(n)) {
    if (debug_flags & 1) printf("a*/1->a\n");
    replace_by_child(n, n->left);
    return true;
  }
  // Only signed types qualify: for a 32-bit unsigned x, x / 0xFFFFFFFF is 0 or 1, not -x.
  if (const_equals(r, -1) && is_signed && (k == MULT || k == PMULT || k == DIV)) {
    if (debug_flags & 1) printf("a*/(-1)->-a\n");
    turn_into_minus(n, n->left);
    return true;
  }
  if (!const_equals(r, 0)) return false;
  if ((k == ADD || k == SUB || k == OR || k == XOR || k == LSHIFT || k == RSHIFT) &&
      may_replace_by_left(n)) {
    if (debug_flags & 1) printf("a+-^0->a\n");
    replace_by_child(n, n->left);
    return true;
  }
  // For these kinds the left value does not matter, but its side effects are kept by
  // turn_into_zero. Division by zero is reported and becomes 0, as in evaluate.
  if (k == AND || k == MULT || k == PMULT || k == DIV || k == MOD) {
    if (k == DIV || k == MOD) report(84);
    if (debug_flags & 1) printf("a*&/%%0->0\n");
    bool pmult = k == PMULT;
    turn_into_zero(n);
    if (pmult) n->kind = PCONSTANT;
    return true;
  }
  return false;
}

bool is_pointer_difference(const ExprNode *n) {
  return node_kind(n) == SUB && (n->left->type->flags & NQ) == POINTER &&
         (n->right->type->flags & NQ) == POINTER;
}

}  // namespace

// Both operands must already be typed. The order matters: exchanging turns 3 + x into x + 3, so
// the later steps can expect the constant on the right. Each successful step returns at once,
// because n may by then be a different kind of node. A pointer difference is left whole, since C
// counts it in elements rather than bytes.
void fold_binary(ExprNode *n, const Type *context) {
  if (!n->left || !n->right || !n->type || is_pointer_difference(n)) return;
  if (fold_constant_binary(n)) return;
  int k = node_kind(n);
  if (commutative(k) && is_constant_node(n->left) && !is_constant_node(n->right))
    exchange_operands(n);
  if (reassociate(n, context)) return;
  if (zero_left(n)) return;
  if (constant_right(n)) return;
  fold_address_offset(n);
}

// --- Address plus constant ------------------------------------------------------

namespace {

bool is_address_kind(int k) { return k == ADDRESS || k == ADDRESS_ARRAY || k == ADDRESS_STRUCT; }

// The IDENTIFIER or STRING at the end of an address chain.
ExprNode *address_base(ExprNode *n) {
  while (n && (is_address_kind(node_kind(n)) || node_kind(n) == FIRSTELEMENT)) n = n->left;
  // A chain ending in any other node has no fixed base to hold an offset, so the result is null
  // and the addition stays in the tree.
  if (!n) return nullptr;
  int k = node_kind(n);
  return k == IDENTIFIER || k == STRING ? n : nullptr;
}

}  // namespace

// Adds the constant to the offset held in the base node's value and drops the ADD or SUB. Offsets
// accumulate: (&a + 8) + 4 leaves 12 in the base. The constant must already be in bytes, since the
// sum is compared with type_size.
bool fold_address_offset(ExprNode *n) {
  int k = node_kind(n);
  if ((k != ADD && k != SUB) || !is_address_kind(node_kind(n->left)) ||
      !is_constant_node(n->right) || n->right->sidefx)
    return false;
  ExprNode *base = address_base(n->left);
  if (!base || !base->type) return false;
  int64_t c = const_as_int(n->right->value, n->right->type->flags);
  int64_t offset = const_as_int(base->value, MAX_INT) + (k == ADD ? c : -c);
  int64_t size = type_size(base->type);
  bool known = is_complete_type(base->type);  // not for extern int a[]
  // For a 40-byte object, offsets -4 and 44 report 80, while 40, one past the end, reports 79.
  // With an incomplete type only a negative offset can be detected. The offset is folded in each
  // case.
  if (offset < 0 || (known && offset > size))
    report(80);
  else if (known && offset == size)
    report(79);
  set_const_int(base->value, MAX_INT, (uint64_t)offset);
  if (debug_flags & 1) printf("&a+x with %s combined\n", ename[node_kind(n->left)]);
  // The sum's type is detached first, so that replace_by_child does not free it. The address
  // node's own type, copied in with the child, is then released and the sum's type put back.
  Type *t = n->type;
  n->type = nullptr;
  replace_by_child(n, n->left);
  freetyp(n->type);
  n->type = t;
  return true;
}
