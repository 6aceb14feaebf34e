// Lowering of conditions: comparisons, logical and/or/not and the
// conditional operator, as jumps to a true and a false label or, where a
// value is wanted, as a truth value materialized in a temporary.
#include "ic_internal.h"
#include "machines/jrisc/machine.h"
#include "main.h"
#include "type_expr.h"

namespace {

// Empty flags mean the condition was lowered entirely to jumps; otherwise a value remains and the
// caller has to test it and branch itself.
bool leaves_value(const ExprNode *n) { return n->result_operand.flags != 0; }

int branch_of(int relation) {
  switch (relation) {
    case EQUAL: return BEQ;
    case NOTEQUAL: return BNE;
    case LESS: return BLT;
    case LESSEQ: return BLE;
    case GREATER: return BGT;
    case GREATEREQ: return BGE;
  }
  return BRA;
}

// The relation that holds once the operands are swapped: 3 < x becomes x > 3. Equality and
// inequality are symmetric and stay.
int mirrored(int relation) {
  switch (relation) {
    case LESS: return GREATER;
    case GREATER: return LESS;
    case LESSEQ: return GREATEREQ;
    case GREATEREQ: return LESSEQ;
  }
  return relation;
}

bool is_pointer(const Type *t) { return (t->flags & NQ) == POINTER; }

// Types wider than short can be compared directly; char and short only where the target has a
// narrow compare.
bool can_compare(int type) {
  int c = type & NQ;
  return (c != CHAR && c != SHORT) || narrow_operation(COMPARE, type);
}

bool fits_in(int64_t v, int type) {
  int64_t bits = type_size_of(type) * 8;
  // Returning here also keeps the shifts below under 64 bits. For 8 bits they give 0 to 255
  // unsigned and -128 to 127 signed, so 200 fits only the unsigned type.
  if (bits >= 64) return true;
  if (type & UNSIGNED) return v >= 0 && v < (int64_t{1} << bits);
  return v >= -(int64_t{1} << (bits - 1)) && v < (int64_t{1} << (bits - 1));
}

// Comparing in the left operand's own type keeps C's result unless the
// usual conversions would compare a signed left operand as unsigned
// (x > 1U is false for a negative int x).
bool keeps_order(int lt, int rt) { return (lt & UNSIGNED) || !(arith_type(lt, rt) & UNSIGNED); }

// The type a comparison of l with r is done in.
int comparison_type(const ExprNode *l, const ExprNode *r) {
  int lt = op_type(l->type) & NU, rt = op_type(r->type) & NU;
  int64_t v;
  // A constant on the right can spare widening the left side: a signed char compared with 100 may
  // stay char, while 200 does not fit and leads to the common arithmetic type.
  if (is_integer_code(lt) && integer_constant(r, v) && fits_in(v, lt) && can_compare(lt) &&
      keeps_order(lt, rt))
    return lt;
  if (lt == rt && can_compare(lt)) return lt;
  if (is_pointer(l->type) || is_pointer(r->type)) return POINTER;
  return arith_type(lt, rt);
}

// The left side decides alone when it is false for LAND or true for LOR; its other outcome goes to
// `inner`, where the right side starts. A left side that leaves a value branches only on the
// deciding outcome and falls through into `inner`, so that label must follow the test directly.
void lower_logical_cond(ExprNode *n, int t, int f, int inner) {
  bool land = node_kind(n) == LAND;
  ExprNode *l = n->left, *r = n->right;
  if (land)
    gen_ic(l, inner, f);
  else
    gen_ic(l, t, inner);
  if (leaves_value(l)) {
    if (land)
      gen_test(&l->result_operand, op_type(l->type), BEQ, f);
    else
      gen_test(&l->result_operand, op_type(l->type), BNE, t);
  }
  gen_label(inner);
  gen_ic(r, t, f);
  if (leaves_value(r)) {
    if (land)
      gen_test(&r->result_operand, op_type(r->type), BEQ, f);
    else
      gen_test(&r->result_operand, op_type(r->type), BNE, t);
  }
  gen_branch(BRA, land ? t : f);
}

// Negation costs no instruction: the operand is lowered with the two labels exchanged, and a value
// it leaves jumps to `f` when nonzero.
void lower_lognot_cond(ExprNode *n, int t, int f) {
  ExprNode *o = n->left;
  gen_ic(o, f, t);
  if (leaves_value(o)) gen_test(&o->result_operand, op_type(o->type), BNE, f);
  gen_branch(BRA, t);
}

}  // namespace

int64_t type_size_of(int type) {
  // Only the type code is filled in, so this works for basic types but not for arrays or structs,
  // whose size needs more of the Type.
  Type t{};
  t.flags = type & NQ;
  return type_size(&t);
}

void gen_test(const Operand *o, int type, int branch, int label) {
  // A constant decides the branch now: BNE jumps when it is nonzero, BEQ when it is zero. For 5
  // with BNE, zero is false and a plain BRA is emitted; for 5 with BEQ nothing is, and control
  // falls through.
  if ((o->flags & CONSTOBJ) && !(o->flags & DREFOBJ)) {
    bool zero = const_is_zero(&o->value, type & NU);
    if ((branch == BNE) != zero) gen_branch(BRA, label);
    return;
  }
  gen_simple(TEST, type, o, nullptr, nullptr);
  gen_branch(branch, label);
}

// Control falling in gets 1 for sense 0 and 0 for any other sense; control arriving at label1 gets
// the opposite. The temporary is made before the paths split, so both write the same place and
// meet at label2.
void gen_bool_value(Operand *result, int sense, int label1, int label2) {
  Operand z = new_temp(INT);
  Operand first = int_constant(INT, sense == 0 ? 1 : 0);
  Operand other = int_constant(INT, sense == 0 ? 0 : 1);
  Type it{};
  it.flags = INT;
  gen_assign(first, z, &it);
  gen_branch(BRA, label2);
  gen_label(label1);
  gen_assign(other, z, &it);
  gen_label(label2);
  *result = z;
}

void lower_logical(ExprNode *n, int t, int f) {
  if (t || f) {
    lower_logical_cond(n, t, f, new_label());
    return;
  }
  int lt = new_label(), lf = new_label(), inner = new_label(), end = new_label();
  lower_logical_cond(n, lt, lf, inner);
  // The true path falls into the assignment of 1, and lf serves as label1 for the 0.
  gen_label(lt);
  gen_bool_value(&n->result_operand, 0, lf, end);
}

void lower_lognot(ExprNode *n, int t, int f) {
  if (t || f) {
    lower_lognot_cond(n, t, f);
    return;
  }
  int lt = new_label(), lf = new_label(), end = new_label();
  lower_lognot_cond(n, lt, lf);
  gen_label(lt);
  gen_bool_value(&n->result_operand, 0, lf, end);
}

void lower_compare(ExprNode *n, int t, int f) {
  ExprNode *l = n->left, *r = n->right;
  int relation = node_kind(n);
  // With the constant on the right, the narrow comparison and the test against zero below cover
  // both spellings: 5 > x is handled as x < 5. Swapping is harmless, as a constant has no side
  // effects.
  if (is_constant_node(l) && !is_constant_node(r)) {
    std::swap(l, r);
    relation = mirrored(relation);
  }
  int ct = comparison_type(l, r);
  gen_ic(l, 0, 0);
  gen_ic(r, 0, 0);
  Operand a = convert_value(l->result_operand, op_type(l->type), ct);
  Operand b = convert_value(r->result_operand, op_type(r->type), ct);
  int64_t v;
  bool against_zero = integer_constant(r, v) && v == 0;
  // Only equality and inequality can use the one-operand TEST; the ordering relations need a real
  // COMPARE even against 0.
  if ((relation == EQUAL || relation == NOTEQUAL) && against_zero)
    gen_simple(TEST, ct, &a, nullptr, nullptr);
  else
    gen_simple(COMPARE, ct, &a, &b, nullptr);
  int branch = branch_of(relation);
  if (t || f) {
    gen_branch(branch, t);
    gen_branch(BRA, f);
    // The empty operand tells the caller through leaves_value that the jumps are done.
    n->result_operand = Operand{};
    return;
  }
  int l1 = new_label(), l2 = new_label(), l3 = new_label();
  gen_branch(branch, l1);
  gen_label(l3);
  // The branch to l1 is taken when the relation holds, so sense 1 makes the fall-through path 0
  // and the path at l1 1.
  gen_bool_value(&n->result_operand, 1, l1, l2);
}

void lower_cond(ExprNode *n) {
  ExprNode *c = n->left, *mid = n->right->left, *other = n->right->right;
  int lt = new_label(), lf = new_label(), end = new_label();
  gen_ic(c, lt, lf);
  // Only the false outcome needs a jump, because the true arm follows directly at lt.
  if (leaves_value(c)) gen_test(&c->result_operand, op_type(c->type), BEQ, lf);
  gen_label(lt);
  bool is_void = (n->type->flags & NQ) == VOID;
  bool scalar = is_scalar_code(n->type->flags);
  gen_ic(mid, 0, 0);
  Operand result{};
  if (is_void) {
    free_temp(mid->result_operand);
  } else {
    Operand m = mid->result_operand;
    if (scalar) m = convert_value(m, op_type(mid->type), op_type(n->type));
    // Both arms must end in the same place, so the first arm settles it: its own register if the
    // converted value already sits in one, else a new temporary. The second arm is then assigned
    // there.
    if (scalar && is_temp_reg(m) && !(m.flags & DREFOBJ)) {
      result = m;
    } else {
      result = new_temp(n->type);
      gen_assign(m, result, n->type);
    }
  }
  gen_branch(BRA, end);
  gen_label(lf);
  gen_ic(other, 0, 0);
  if (is_void) {
    free_temp(other->result_operand);
  } else {
    Operand o = other->result_operand;
    // Each arm is converted to the type of the whole expression first: in c ? 1 : 2.5 the 1
    // becomes a double before `result` is chosen.
    if (scalar) o = convert_value(o, op_type(other->type), op_type(n->type));
    gen_assign(o, result, n->type);
  }
  gen_label(end);
  n->result_operand = result;
}
