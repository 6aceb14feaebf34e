// Bit-field reads and writes. A field of width w at bit offset o (counted
// from the most significant bit of its container of B bits) is read by
// shifting it to the top and back down, and written by masking the value
// into place and merging it with the other bits of the container.
#include "ic_internal.h"
#include "machines/jrisc/machine.h"
#include "main.h"

namespace {

struct Field {
  ExprNode *container;  // the DEREF_STRUCT node of the containing member
  int type;             // IC type of the container (and the field)
  int bits;             // B
  int offset, width;
};

// The BITFIELD node's type is the field's value type (promoted when the
// field is unsigned and narrower than int); its member node keeps the
// declared type, which is the container's.
Field field_of(ExprNode *n) {
  Field f;
  f.container = n->left;
  f.type = (op_type(n->left->type) & ~VOLATILE) | (op_type(n->type) & VOLATILE);
  f.bits = (int)(char_bit * type_size(n->left->type));
  f.offset = n->bit_offset;
  f.width = n->bit_width;
  return f;
}

Operand read_field(const Field &f, const Operand &c) {
  Operand o = int_constant(INT, f.offset);
  Operand z = result_place(c, nullptr, f.type);
  gen_simple(LSHIFT, f.type, &c, &o, &z, INT);
  Operand s = int_constant(INT, f.bits - f.width);
  gen_simple(RSHIFT, f.type & ~VOLATILE, &z, &s, &z, INT);  // only the first shift reads the container
  return z;
}

// Inserts `value` into the container `c` (kept alive by the caller); the
// result is the value stored, as a read of the field gives it, unless
// `value_unused`.
Operand store_field(const Field &f, const Operand &c, const Operand &value,
                    bool value_unused = false) {
  uint64_t mask = f.width >= 64 ? ~uint64_t{0} : (uint64_t{1} << f.width) - 1;
  int shift = f.bits - f.offset - f.width;
  Operand t1;
  Operand m = int_constant(f.type, (int64_t)mask);
  if ((value.flags & CONSTOBJ) && !(value.flags & DREFOBJ)) {
    t1 = new_temp(f.type);
    Operand folded = int_constant(f.type, const_int_bits(&value.value, f.type) & (int64_t)mask);
    gen_assign(folded, t1, f.type);
  } else {
    t1 = result_place(value, nullptr, f.type);
    gen_simple(AND, f.type, &value, &m, &t1);
  }
  pin_temp(t1);
  Operand t2 = t1;
  if (shift > 0) {
    t2 = new_temp(f.type);
    Operand s = int_constant(INT, shift);
    gen_simple(LSHIFT, f.type, &t1, &s, &t2, INT);
  }
  Operand t3 = new_temp(f.type);
  Operand keep = int_constant(f.type, (int64_t) ~(mask << shift));
  gen_simple(AND, f.type, &c, &keep, &t3);
  gen_simple(OR, f.type, &t3, &t2, &c);
  unpin_temp(t1);
  // The value stored, as the field reads it back: sign-extended when signed.
  int spare = f.bits - f.width;
  if (!(f.type & UNSIGNED) && spare > 0 && !value_unused) {
    Operand s = int_constant(INT, spare);
    gen_simple(LSHIFT, f.type, &t1, &s, &t1, INT);
    gen_simple(RSHIFT, f.type, &t1, &s, &t1, INT);
  }
  return t1;
}

}  // namespace

Operand bitfield_insert(const Operand &container, int type, int bits, int offset, int width,
                        const Operand &value) {
  Field f{nullptr, type, bits, offset, width};
  pin_temp(container);
  Operand r = store_field(f, container, value);
  unpin_temp(container);
  return r;
}

Operand bitfield_read(ExprNode *n) {
  Field f = field_of(n);
  gen_ic(f.container, 0, 0);
  return read_field(f, f.container->result_operand);
}

Operand bitfield_store(ExprNode *field, const Operand &value, bool value_unused) {
  Field f = field_of(field);
  pin_temp(value);
  gen_ic(f.container, 0, 0);
  unpin_temp(value);
  Operand c = f.container->result_operand;
  pin_temp(c);
  Operand r = store_field(f, c, value, value_unused);
  unpin_temp(c);
  free_temp(c);
  return r;
}

// a op= b on a bit-field: read, compute in the operation's type, store.
Operand bitfield_compound(ExprNode *n) {
  ExprNode *a = n->left, *op = n->right;
  Field f = field_of(a);
  gen_ic(f.container, 0, 0);
  Operand c = f.container->result_operand;
  pin_temp(c);
  Operand old = read_field(f, c);
  // gen_binary converts the left operand from its node's type itself.
  Operand v = convert_value(old, f.type, op_type(op->left->type));
  reduce_constant_operation(op);
  gen_binary(op, &v, nullptr);
  Operand res = convert_value(op->result_operand, op_type(op->type), f.type);
  Operand r = store_field(f, c, res, n->value_unused);
  unpin_temp(c);
  free_temp(c);
  return r;
}

Operand bitfield_incdec(ExprNode *n) {
  int k = node_kind(n);
  Field f = field_of(n->left);
  gen_ic(f.container, 0, 0);
  Operand c = f.container->result_operand;
  pin_temp(c);
  Operand old = read_field(f, c);
  bool post = k == POSTINC || k == POSTDEC;
  pin_temp(old);
  Operand one = one_constant(f.type);
  Operand z = new_temp(f.type);
  gen_simple(k == PREINC || k == POSTINC ? ADD : SUB, f.type, &old, &one, &z);
  unpin_temp(old);
  Operand r = store_field(f, c, z, !post && n->value_unused);
  unpin_temp(c);
  free_temp(c);
  if (!post) {
    free_temp(old);
    return r;
  }
  free_temp(r);
  return old;
}
