// Lowering of checked expression trees to IC: the node dispatch, operands
// (identifiers, constants, strings, indirections, members), assignments,
// arithmetic, increments and conversions. Conditions, calls and bit-fields
// live in ic_cond.cpp, ic_call.cpp and ic_bitfield.cpp.
//
// After gen_ic a node's result_operand says where its value lives; a
// temporary register in it belongs to whoever consumes the operand: the IC
// that reads it releases it (add_ic), or the consumer calls free_temp.
#include <cstring>
#include <string>
#include <unordered_map>

#include "declaration.h"
#include "ic_internal.h"
#include "machines/jrisc/machine.h"
#include "main.h"
#include "type_expr.h"

namespace {

// String literals of the current function by their bytes, for -merge-strings.
std::unordered_map<std::string, Var *> literal_pool;

// Only the right operand gets the labels, so a comma used as a condition branches on its last
// value. The left operand's register is released before the right one is lowered, which leaves it
// free for reuse there.
void lower_comma(ExprNode *n, int t, int f) {
  ExprNode *l = n->left;
  if (l->sidefx) {
    gen_ic(l, 0, 0);
    read_discarded_volatile(l);
    free_temp(l->result_operand);
  } else if (!(l->type && (l->type->flags & VOLATILE))) {
    report(129);
  }
  gen_ic(n->right, t, f);
  n->result_operand = n->right->result_operand;
}

// Side effects attached to a folded constant.
void lower_constant(ExprNode *n) {
  for (ExprNode *sub : {n->left, n->right}) {
    if (!sub) continue;
    // Turning `i++` into `++i` saves the copy of the old value, which nobody would read here.
    statement_form(sub);
    gen_ic(sub, 0, 0);
    free_temp(sub->result_operand);
  }
  n->result_operand = Operand{};
  n->result_operand.flags = CONSTOBJ;
  n->result_operand.value = n->value;
}

void lower_identifier(ExprNode *n) {
  Operand &o = n->result_operand;
  o.flags = VAROBJ;
  o.var = n->var;
  // For a variable operand, value.vmax is a byte offset into the object; at_offset adds to the
  // same field when a member is selected.
  o.value.vmax = const_as_int(n->value, MAX_INT);
}

// The pool key of a literal: its characters, wide ones as four bytes each
// after a mark, so that "a" and L"a" stay apart.
std::string literal_bytes(const ConstList *chars, bool wide) {
  std::string s = wide ? "L" : "";
  for (const ConstList *c = chars; c; c = c->next) {
    uint32_t v = c->sub ? (wide ? c->sub->value.vuint : c->sub->value.vuchar) : 0;
    // Wide characters go in highest byte first: L"a" becomes "L", 0, 0, 0, 97, while "a" is the
    // single byte 97. The narrow loop runs once, with k = 0. An entry without a value counts as 0.
    for (int k = wide ? 3 : 0; k >= 0; k--) s += (char)(v >> (8 * k));
  }
  return s;
}

void lower_string(ExprNode *n) {
  std::string bytes = literal_bytes(n->chars, n->type->next && (n->type->next->flags & NQ) != CHAR);
  Var *v = nullptr;
  if (merge_strings) {
    auto it = literal_pool.find(bytes);
    if (it != literal_pool.end()) v = it->second;
  }
  if (!v) {
    // The character list passes from the node to the variable, hence the cleared pointer on the
    // next line.
    v = add_var(empty_string, copy_type(n->type), STATIC, n->chars);
    n->chars = nullptr;
    v->flags |= VAR_DEFINED;
    // The pool is filled even when merging is off. emplace leaves an existing entry alone, so the
    // first variable made for these bytes stays the one that is found.
    literal_pool.emplace(bytes, v);
  }
  Operand &o = n->result_operand;
  o.flags = VAROBJ;
  o.var = v;
  o.value.vmax = const_as_int(n->value, MAX_INT);  // folded "abc" + 2
}

// Inside a function a compound literal is an automatic object initialized
// each time it is evaluated; a constant one of const type, and every one at
// file scope, is a static object. The node keeps its list, so it can be
// lowered again.
void lower_compound_literal(ExprNode *n) {
  // The node's own value is used as a flag here: nonzero means that every initializer in the list
  // is constant.
  bool all_constant = const_int_bits(&n->value, INT) != 0;
  bool is_static = nesting_level == 0 || check_mode.constant_initializer ||
                   (all_constant && is_const_type(n->type));
  Var *v = n->var;
  if (!v && is_static) {
    v = add_var(empty_string, copy_type(n->type), STATIC, n->chars);
    n->chars = nullptr;
    v->flags |= VAR_DEFINED;
    // Remembering the static variable lets a second lowering of the node reuse it. The automatic
    // branch leaves n->var null, so each lowering there makes and initializes a fresh object.
    n->var = v;
  } else if (!v) {
    v = add_var(empty_string, copy_type(n->type), AUTO, nullptr);
    v->flags |= VAR_DEFINED;
    init_automatic(v, n->chars);
  }
  Operand &o = n->result_operand;
  o.flags = VAROBJ;
  o.var = v;
}

int pointer_dtype(const Type *pointer) {
  int d = pointer->flags & (NQ | CONST | VOLATILE);
  if (pointer->next && (pointer->next->flags & VOLATILE)) d |= PVOLATILE;
  return d;
}

// The pointer value in `p` (of pointer type `pt`) as an indirection.
Operand indirection(Operand p, const Type *pt) {
  // `*&x` is x itself: dropping the address mark gives the object back without code, and an offset
  // in value.vmax stays in place.
  if ((p.flags & VAROBJ) && (p.flags & VARADR) && !(p.flags & DREFOBJ)) {
    p.flags &= ~VARADR;
    return p;
  }
  // An operand can express one level of indirection only. For `**p` the inner pointer is therefore
  // loaded into a temporary first, and that temporary is then marked as the address.
  if (p.flags & DREFOBJ) {  // the pointer itself is in memory behind a pointer
    Operand t = new_temp(POINTER);
    gen_assign(p, t, pt);
    p = t;
  }
  p.flags |= DREFOBJ;
  p.dtype = pointer_dtype(pt);
  return p;
}

// No load is generated for the object here. The operand is only marked as an indirection, and the
// IC that later reads or writes it does the access.
void lower_deref(ExprNode *n) {
  gen_ic(n->left, 0, 0);
  n->result_operand = indirection(n->left->result_operand, n->left->type);
}

// Undoes what indirection does: a variable in memory is marked as an address and `&*p` gives back
// p, both without code. What is left, such as an object held in a register, needs an ADDRESS IC.
void lower_address(ExprNode *n) {
  gen_ic(n->left, 0, 0);
  Operand o = n->left->result_operand;
  if ((o.flags & VAROBJ) && !(o.flags & (DREFOBJ | REGOBJ | VARADR))) {
    o.flags |= VARADR;
  } else if (o.flags & DREFOBJ) {
    o.flags &= ~DREFOBJ;
    o.dtype = 0;
  } else {
    Operand t = new_temp(POINTER);
    IC *ic = new_ic();
    ic->code = ADDRESS;
    ic->optype = op_type(n->left->type);
    ic->optype2 = POINTER;
    ic->q1 = o;
    ic->z = t;
    add_ic(ic);
    o = t;
  }
  n->result_operand = o;
}

// The object `offset` bytes into the object `o`.
Operand at_offset(Operand o, int64_t offset, const Type *pointer_type) {
  if (offset == 0) return o;
  if (!(o.flags & DREFOBJ)) {
    // A variable stays a direct operand: a member at offset 4 of something already 8 bytes into
    // the variable ends up at offset 12, without code.
    o.value.vmax += offset;
    return o;
  }
  Operand base = o;
  base.flags &= ~DREFOBJ;
  base.dtype = 0;
  // With a constant address the sum is folded: address 256 and offset 8 give an indirection
  // through the constant 264.
  if (base.flags & CONSTOBJ) {
    base.value.vpointer += (uint32_t)offset;
  } else {
    // A pointer in a temporary register may be advanced in place. Elsewhere it may be a variable
    // of the program, whose value must not change, so the sum goes to a new temporary.
    Operand z = is_temp_reg(base) ? base : new_temp(POINTER);
    Operand c = int_constant(INT, offset);
    gen_simple(ADDI2P, INT, &base, &c, &z, POINTER);
    base = z;
  }
  base.flags |= DREFOBJ;
  // Keeping the dtype of the original indirection preserves its volatile marks for the member
  // access.
  base.dtype = o.dtype ? o.dtype : pointer_type ? pointer_type->flags & NQ : POINTER;
  return base;
}

void lower_member(ExprNode *n) {
  ExprNode *s = n->left;
  gen_ic(s, 0, 0);
  int64_t offset = member_offset(s->type->members, n->right->identifier);
  n->result_operand = at_offset(s->result_operand, offset, nullptr);
}

// The right side is lowered before the left, and the value is converted just before the store. The
// node's result is the target operand, not the converted value. Structures skip the conversion and
// are copied by size in gen_assign.
void lower_assign(ExprNode *n) {
  ExprNode *l = n->left, *r = n->right;
  gen_ic(r, 0, 0);
  // The left side is not lowered here, since bitfield_store lowers the field's container itself.
  // Lowering it here as well would repeat its side effects.
  if (node_kind(l) == BITFIELD) {
    Operand v = convert_value(r->result_operand, op_type(r->type), op_type(l->type));
    n->result_operand = bitfield_store(l, v, n->value_unused);
    return;
  }
  gen_ic(l, 0, 0);
  Operand v = r->result_operand;
  if (is_scalar_code(n->type->flags)) v = convert_value(v, op_type(r->type), op_type(n->type));
  gen_assign(v, l->result_operand, n->type);
  n->result_operand = l->result_operand;
}

bool is_pointer_type(const Type *t) { return t && (t->flags & NQ) == POINTER; }

// Compound assignment through a support function: the target's value is
// copied, the function computes, the result goes back.
void compound_support(ExprNode *n, const char *name, const Operand &target) {
  ExprNode *op = n->right;
  Operand copy = convert_value(target, op_type(n->left->type), op_type(op->type));
  // convert_value returns its input unchanged when no conversion is needed, so `copy` may still be
  // the target itself. The call consumes its argument, and the target is needed afterwards for the
  // store, so a separate temporary is made.
  if (!is_temp_reg(copy) || (copy.flags & DREFOBJ)) {
    Operand t = new_temp(op->type);
    gen_assign(copy, t, op->type);
    copy = t;
  }
  // Wrapping the copied value in a node lets it be passed as an argument without evaluating the
  // target expression again.
  ExprNode *value = lowered_node(copy, op->type);
  ExprNode *call = gen_support_call(name, value, op->type, op->right, op->right->type);
  Operand res = convert_value(call->result_operand, op_type(op->type), op_type(n->left->type));
  gen_assign(res, target, n->left->type);
  release_support_call(call);
}

void lower_compound_assign(ExprNode *n) {
  ExprNode *a = n->left, *op = n->right;
  if (node_kind(a) == BITFIELD) {
    n->result_operand = bitfield_compound(n);
    return;
  }
  // This has to come before support_name: `x *= 8` turns into a shift by 3 and then needs no
  // multiplication function.
  reduce_constant_operation(op);
  gen_ic(a, 0, 0);
  Operand target = a->result_operand;
  // The target is lowered once but both read and written, so that `a[i++] += 1` steps i once.
  // Without the pin, the IC that reads the target would release the register holding its address
  // before the store.
  pin_temp(target);
  const char *name = support_name(op);
  if (name) {
    compound_support(n, name, target);
  } else if (op_type(op->type) == op_type(a->type) || is_pointer_type(a->type)) {
    gen_binary(op, &target, &target);
  } else {
    gen_binary(op, &target, nullptr);
    Operand res = convert_value(op->result_operand, op_type(op->type), op_type(a->type));
    gen_assign(res, target, a->type);
  }
  unpin_temp(target);
  n->result_operand = target;
}

void lower_unary(ExprNode *n) {
  gen_ic(n->left, 0, 0);
  int t = op_type(n->type);
  Operand v = convert_value(n->left->result_operand, op_type(n->left->type), t);
  // Chosen after the conversion, so a register that the conversion produced can also take the
  // result.
  Operand z = result_place(v, nullptr, n->type);
  gen_simple(node_kind(n), t, &v, nullptr, &z);
  n->result_operand = z;
}

void lower_incdec(ExprNode *n) {
  int k = node_kind(n);
  ExprNode *l = n->left;
  if (node_kind(l) == BITFIELD) {
    n->result_operand = bitfield_incdec(n);
    return;
  }
  gen_ic(l, 0, 0);
  Operand target = l->result_operand;
  pin_temp(target);
  bool post = k == POSTINC || k == POSTDEC;
  bool inc = k == PREINC || k == POSTINC;
  Operand old{};
  // The postfix forms copy the old value before the target changes, and that copy is the result.
  // The prefix forms give the target operand itself.
  if (post) {
    old = new_temp(l->type);
    gen_assign(target, old, l->type);
  }
  if (is_pointer_type(l->type)) {
    // A pointer moves by the size of its element in bytes: 4 for a pointer to a 4-byte int, or the
    // value of a size variable for a variable-length array.
    Operand c = element_size(l->type->next);
    gen_simple(inc ? ADDI2P : SUBIFP, INT, &target, &c, &target, POINTER);
  } else {
    int t = op_type(l->type);
    Operand one = one_constant(t);
    gen_simple(inc ? ADD : SUB, t, &target, &one, &target);
  }
  unpin_temp(target);
  if (post) {
    // The result no longer refers to the target, so no consumer would release its address
    // register.
    free_temp(target);
    n->result_operand = old;
  } else {
    n->result_operand = target;
  }
}

void lower_cast(ExprNode *n) {
  gen_ic(n->left, 0, 0);
  if ((n->type->flags & NQ) == VOID) {
    read_discarded_volatile(n->left);  // (void)v still reads a volatile v
    free_temp(n->left->result_operand);
    n->result_operand = Operand{};
    return;
  }
  // When either side is not scalar there is no value to convert, and the operand passes through as
  // it is.
  if (!is_scalar_code(n->type->flags) || !is_scalar_code(n->left->type->flags)) {
    n->result_operand = n->left->result_operand;
    return;
  }
  n->result_operand = convert_value(n->left->result_operand, op_type(n->left->type), op_type(n->type));
}

}  // namespace

// --- Shared helpers ------------------------------------------------------------

int op_type(const Type *t) {
  // Enumerations are treated as INT while the other kept bits survive. VOLATILE is kept so that
  // ICs carry it; code that compares bare types has to mask with NU, as convert_value does.
  if (!t) return 0;
  int f = t->flags & (NU | VOLATILE);
  if ((f & NQ) == ENUM) f = (f & ~NQ) | INT;
  return f;
}

Operand int_constant(int type, int64_t v) {
  Operand o{};
  o.flags = CONSTOBJ;
  int_to_const(&o.value, type, v);
  return o;
}

Operand one_constant(int type) {
  Operand o{};
  o.flags = CONSTOBJ;
  // A floating 1 is made by converting the integer 1 from the widest integer type, whereas integer
  // types store it directly.
  if (is_float_code(type)) {
    o.value = convert_const(ConstValue{.vmax = 1}, MAX_INT, type & NU);
    return o;
  }
  int_to_const(&o.value, type, 1);
  return o;
}


// Where an operation of type `t` on operands a (and b) puts its result: a
// temporary register of an operand that can hold it, else a new temporary.
// A pinned register is still needed (the address of a compound
// assignment's target), so it never takes the result.
Operand result_place(const Operand &a, const Operand *b, const Type *t) {
  int tf = t->flags;
  for (const Operand *o : {&a, b}) {
    if (o && is_temp_reg(*o) && !is_pinned_temp(*o) && reg_fits_type(o->reg, tf)) {
      // The operand is built afresh instead of copied from `o`: if the register held an address,
      // DREFOBJ must not carry over, since the register now receives the value itself.
      Operand z{};
      z.flags = REGOBJ | TEMPOBJ;
      z.reg = o->reg;
      return z;
    }
  }
  return new_temp(t);
}

Operand result_place(const Operand &a, const Operand *b, int t) {
  Type tmp{};
  tmp.flags = t;
  return result_place(a, b, &tmp);
}

// Whether a cast left its operand where it was (no conversion IC read it).
static bool same_place(const Operand &a, const Operand &b) {
  // The offset in value.vmax counts too: two members of one variable differ only there.
  return a.flags == b.flags && a.reg == b.reg && a.var == b.var && a.dtype == b.dtype &&
         a.value.vmax == b.value.vmax;
}

void read_discarded_volatile(ExprNode *n) {
  // The value of a comma is its right operand's; a cast that converted
  // nothing (int to unsigned) leaves the object unread.
  while (n && (node_kind(n) == COMMA || (node_kind(n) == CAST && (n->type->flags & NQ) != VOID &&
                                         n->left && same_place(n->result_operand, n->left->result_operand))))
    n = node_kind(n) == COMMA ? n->right : n->left;
  if (!n || !n->type || !(n->type->flags & VOLATILE) || !is_scalar_code(n->type->flags)) return;
  // Only nodes that name an object qualify. The value of an assignment or a call is not read
  // again, even if its type is volatile.
  int k = node_kind(n);
  if (k != DEREF && k != IDENTIFIER && k != INDEX && k != DEREF_STRUCT && k != DEREF_STRUCT_PTR &&
      k != FIRSTELEMENT)
    return;
  const Operand &o = n->result_operand;
  // The object must be in memory: an address value or a value already in a register needs no read,
  // but a register used as a pointer to the object does.
  if (!(o.flags & (VAROBJ | DREFOBJ)) || (o.flags & VARADR) || ((o.flags & REGOBJ) && !(o.flags & DREFOBJ))) return;
  // The copy into a temporary is the read itself; its value is dropped at once.
  Operand t = new_temp(n->type);
  gen_assign(o, t, n->type);
  free_temp(t);
}

// Changes the node in place. value_unused also lets the bit-field stores skip the shifts that
// would sign-extend the stored value.
void statement_form(ExprNode *n) {
  if (node_kind(n) == POSTINC) n->kind = PREINC;
  if (node_kind(n) == POSTDEC) n->kind = PREDEC;
  n->value_unused = true;
}

// gen_ic returns at once for a LOWERED node without a left child, so the operand given here
// reaches the consumer untouched.
ExprNode *lowered_node(const Operand &o, const Type *t) {
  ExprNode *n = new_node(LOWERED);
  n->type = copy_type(t);
  n->result_operand = o;
  return n;
}

// MULT/PMULT by 2^k and unsigned DIV/MOD by 2^k become shifts and masks
// before a support function could be chosen for them.
void reduce_constant_operation(ExprNode *n) {
  int k = node_kind(n);
  ExprNode *r = n->right;
  if (!r || !is_integer_code(n->type->flags)) return;
  if (node_kind(r) != CONSTANT && node_kind(r) != PCONSTANT) return;
  bool u = n->type->flags & UNSIGNED;
  // Signed division and remainder stay as they are because C rounds toward zero: -1 / 2 is 0, but
  // an arithmetic right shift of -1 by 1 gives -1.
  if (!(k == MULT || k == PMULT || (u && (k == DIV || k == MOD)))) return;
  int64_t v = const_as_int(r->value, r->type->flags);
  // A power of two shares no bit with its predecessor: 8 & 7 is 0, while 6 & 5 is 4. Zero and
  // negative values are excluded first, as the search for the shift count needs a positive power
  // of two.
  if (v <= 0 || (v & (v - 1))) return;
  int shift = 0;
  while ((int64_t{1} << shift) != v) shift++;
  // With a constant 8, x * 8 becomes x << 3, and for unsigned x, x / 8 becomes x >> 3 and x % 8
  // becomes x & 7.
  int64_t nv = k == MOD ? v - 1 : shift;
  n->kind = k == MOD ? AND : k == DIV ? RSHIFT : LSHIFT;
  // A mask keeps the type of the constant, while a shift count is INT. The flags must be read
  // before the old type is freed on the next line.
  int rt = k == MOD ? r->type->flags : INT;
  freetyp(r->type);
  r->type = new_type(rt & NU);
  set_const_int(r->value, rt & NU, (uint64_t)nv);
}

const char *support_name(const ExprNode *n) {
  // With this bit set, no support call is made at this stage: lower_binary and
  // lower_compound_assign then go through gen_binary and emit a plain IC.
  if (opt_bits & 2) return nullptr;
  int k = node_kind(n);
  if (k == PMULT) k = MULT;
  return support_function(k, op_type(n->type), 0);
}

void gen_simple(int code, int type, const Operand *q1, const Operand *q2, const Operand *z,
                int type2) {
  IC *ic = new_ic();
  ic->code = code;
  ic->optype = type;
  ic->optype2 = type2;
  // A null operand leaves the field as new_ic set it up.
  if (q1) ic->q1 = *q1;
  if (q2) ic->q2 = *q2;
  if (z) ic->z = *z;
  add_ic(ic);
}

void gen_assign(const Operand &value, const Operand &dest, const Type *type) {
  IC *ic = new_ic();
  ic->code = ASSIGN;
  ic->optype = is_scalar_code(type->flags) ? op_type(type) : type->flags & (NQ | VOLATILE);
  ic->q1 = value;
  ic->z = dest;
  // ASSIGN has no second source operand, so q2 carries the size in bytes. For non-scalar types
  // optype2 holds the alignment.
  ic->q2.value.vmax = type_size(type);
  if (!is_scalar_code(type->flags)) ic->optype2 = (int)type_align(type);
  add_ic(ic);
}

void gen_assign(const Operand &value, const Operand &dest, int type) {
  Type t{};
  t.flags = type;
  gen_assign(value, dest, &t);
}

// Incrementing first means that a counter starting at 0 never hands out 0, which gen_ic takes as
// "no label".
int new_label() { return ++label_counter; }

void gen_label(int label, int flags) {
  // Suppression is lifted for this one IC and then restored, so a label is still placed where
  // other code is being dropped; jumps to it may come from elsewhere.
  bool was = suppress_ic;
  suppress_ic = false;
  IC *ic = new_ic();
  ic->code = LABEL;
  ic->optype = label;
  ic->ic_flags = flags;
  add_ic(ic);
  suppress_ic = was;
}

void gen_branch(int code, int label, int flags) {
  IC *ic = new_ic();
  ic->code = code;
  // Branches, like labels, keep the label number in optype, not a type.
  ic->optype = label;
  ic->ic_flags = flags;
  add_ic(ic);
}

// --- Binary operations ---------------------------------------------------------

// Computes `n` (an arithmetic, bitwise, shift or pointer operation) with the
// left operand already in `left_done` when given, into `dest` when given.
void gen_binary(ExprNode *n, const Operand *left_done, const Operand *dest) {
  int k = node_kind(n);
  if (k == PMULT) k = MULT;
  ExprNode *l = n->left, *r = n->right;
  Operand a;
  // A value passed in must already have the type of n->left, because the conversions below start
  // from that type. The left subtree is then not lowered again.
  if (left_done) {
    a = *left_done;
  } else {
    gen_ic(l, 0, 0);
    a = l->result_operand;
  }
  gen_ic(r, 0, 0);
  Operand b = r->result_operand;
  int t = op_type(n->type);
  int lt = op_type(l->type), rt = op_type(r->type);
  if (is_pointer_type(l->type) && is_pointer_type(r->type)) {
    pointer_difference(n, a, b);
    return;
  }
  int code = k, type2 = 0;
  // The integer side of pointer arithmetic is converted to an int-sized index, and a 4-byte
  // unsigned index stays unsigned. It is added as it stands; no scaling by the element size
  // happens here.
  if (is_pointer_type(n->type) && (k == ADD || k == SUB)) {
    code = k == ADD ? ADDI2P : SUBIFP;
    t = INT | (type_size(r->type) == 4 ? rt & UNSIGNED : 0);
    b = convert_value(b, rt, t);
    t = INT | (type_size(r->type) == 4 ? rt & UNSIGNED : 0);
    type2 = POINTER;
  } else if (k == LSHIFT || k == RSHIFT) {
    a = convert_value(a, lt, t);
    // The count is converted to INT independently of the shifted value's type, which is why the IC
    // gets INT as its second type.
    b = convert_value(b, rt, INT);
    type2 = INT;
  } else {
    a = convert_value(a, lt, t);
    b = convert_value(b, rt, t);
  }
  Operand z = dest ? *dest : result_place(a, &b, code == ADDI2P || code == SUBIFP ? POINTER : t);
  gen_simple(code, t, &a, &b, &z, type2);
  n->result_operand = z;
}

Operand element_size(const Type *t) {
  // A fixed size becomes a constant; the size of a variable-length array is read from a variable
  // at run time.
  if (!is_vla(t)) return int_constant(INT, type_size(t));
  Operand o{};
  o.flags = VAROBJ;
  o.var = vla_size_code(t);
  return o;
}

// Subtracts the addresses and divides by the element size: pointers 12 bytes apart to 4-byte
// elements give 3. The division is done by a support function if one is chosen, else by a DIV IC
// in the same place.
void pointer_difference(ExprNode *n, const Operand &a, const Operand &b) {
  Operand z = result_place(a, &b, INT);
  gen_simple(SUBPFP, INT, &a, &b, &z, POINTER);
  Operand c = element_size(n->left->type->next);
  n->result_operand = z;
  // Byte-sized elements need no division, and a constant size of 0 must not reach one. The result
  // operand is already set above.
  if ((c.flags & CONSTOBJ) && const_int_bits(&c.value, INT) <= 1) return;
  const char *name = (opt_bits & 2) ? nullptr : support_function(DIV, INT, 0);
  if (!name) {
    gen_simple(DIV, INT, &z, &c, &z);
    return;
  }
  Type it{};
  it.flags = INT;
  ExprNode *call = gen_support_call(name, lowered_node(z, &it), &it, lowered_node(c, &it), &it);
  n->result_operand = call->result_operand;
  release_support_call(call);
}

namespace {

void lower_binary(ExprNode *n) {
  // Runs first because it can change the node's kind, from which the support function is chosen.
  reduce_constant_operation(n);
  const char *name = support_name(n);
  if (!name) {
    gen_binary(n, nullptr, nullptr);
    return;
  }
  int k = node_kind(n);
  Type it{};
  it.flags = INT;
  // A shift count is passed as int; for other operations both arguments have the type of the
  // result.
  const Type *rt = (k == LSHIFT || k == RSHIFT) ? &it : n->type;
  ExprNode *call = gen_support_call(name, n->left, n->type, n->right, rt);
  n->result_operand = call->result_operand;
  release_support_call(call);
}

}  // namespace

// --- Conversions ---------------------------------------------------------------

Operand convert_value(const Operand &o, int from, int to) {
  // Masking drops qualifiers, so a difference in volatile alone generates no conversion.
  from &= NU;
  to &= NU;
  if ((from & NQ) == ENUM) from = (from & ~NQ) | INT;
  if ((to & NQ) == ENUM) to = (to & ~NQ) | INT;
  // An operand without flags holds no value, such as the result of a cast to void, and is passed
  // through.
  if (from == to || !o.flags) return o;
  if (!is_scalar_code(from) || !is_scalar_code(to)) return o;
  // Constants are converted during lowering without an IC. A constant with DREFOBJ is excluded
  // because it is the address of an object in memory, not the value.
  if (o.flags & CONSTOBJ && !(o.flags & DREFOBJ)) {
    Operand c = o;
    c.value = convert_const(o.value, from, to);
    return c;
  }
  bool floating = is_float_code(from) || is_float_code(to);
  if (floating) {
    int fc = from & NQ, tc = to & NQ;
    // Conversions between floating types and char or short go through INT in two steps, in either
    // direction: float to char is float to int, then int to char.
    if (is_float_code(from) && (tc == CHAR || tc == SHORT))
      return convert_value(convert_value(o, from, INT), INT, to);
    if (is_float_code(to) && (fc == CHAR || fc == SHORT))
      return convert_value(convert_value(o, from, INT), INT, to);
  } else if (!conversion_needs_code(from, to)) {
    return o;
  }
  // The result may land in the register that `o` occupies, even if `o` used it as an address; a
  // pinned register is left alone.
  Operand z = result_place(o, nullptr, to);
  gen_simple(CONVERT, to, &o, nullptr, &z, from);
  return z;
}

void convert_operand(ExprNode *n, const Type *to) {
  // Only the operand changes; n->type keeps the old type, so a second call would convert from that
  // type once more.
  n->result_operand = convert_value(n->result_operand, op_type(n->type), op_type(to));
}

// --- Dispatch ------------------------------------------------------------------

void gen_ic(ExprNode *n, int t, int f) {
  if (!n) return;
  int k = node_kind(n);
  // Must come before the reset below, which would wipe the operand stored in the node. A LOWERED
  // node with a left child takes its operand from that child instead.
  if (k == LOWERED) {
    if (n->left) {
      gen_ic(n->left, 0, 0);
      n->result_operand = n->left->result_operand;
    }
    return;
  }
  n->result_operand = Operand{};
  switch (k) {
    // Labels are passed on only to commas, logical operators and comparisons. Other kinds ignore
    // them and leave a value, which the caller has to test.
    case COMMA: lower_comma(n, t, f); return;
    case CONSTANT: case PCONSTANT: lower_constant(n); return;
    case IDENTIFIER: lower_identifier(n); return;
    case STRING: lower_string(n); return;
    // An array and its first element start at the same address, so the operand is reused without
    // code.
    case FIRSTELEMENT:
      gen_ic(n->left, 0, 0);
      n->result_operand = n->left->result_operand;
      return;
    case COMPOUND_LITERAL: lower_compound_literal(n); return;
    case ASSIGN: lower_assign(n); return;
    case ASSIGN_ADD: lower_compound_assign(n); return;
    case OR: case XOR: case AND: case LSHIFT: case RSHIFT: case ADD: case SUB: case MULT:
    case DIV: case MOD: case PMULT:
      lower_binary(n);
      return;
    case BITNOT: case MINUS: lower_unary(n); return;
    case PREINC: case POSTINC: case PREDEC: case POSTDEC: lower_incdec(n); return;
    case LAND: case LOR: lower_logical(n, t, f); return;
    case LOGNOT: lower_lognot(n, t, f); return;
    case EQUAL: case NOTEQUAL: case LESS: case LESSEQ: case GREATER: case GREATEREQ:
      lower_compare(n, t, f);
      return;
    case COND: lower_cond(n); return;
    case CAST: lower_cast(n); return;
    case DEREF: lower_deref(n); return;
    case ADDRESS: case ADDRESS_ARRAY: case ADDRESS_STRUCT: lower_address(n); return;
    case DEREF_STRUCT: case DEREF_STRUCT_PTR: lower_member(n); return;
    case BITFIELD: n->result_operand = bitfield_read(n); return;
    case CALL: lower_call(n); return;
  }
  // Reached for a node kind with no lowering above. The bound keeps the lookup in ename from
  // running past the kinds up to BITFIELD.
  printf("Operation: %d=%s\n", k, k <= BITFIELD ? ename[k] : "strange");
  ierror("ic");
}

// Empties the map but frees no variables. An entry kept into the next function would let an equal
// literal there pick up the previous function's variable when merging is on.
void ic_forget_literals() { literal_pool.clear(); }
