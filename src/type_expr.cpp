// The expression checker: a bottom-up walk that gives every node its type,
// marks lvalues and side effects, reports the C rules' diagnostics and
// rewrites shapes for IC generation: arrays and functions used as values
// become addresses (ADDRESS_ARRAY, ADDRESS), pointer arithmetic scales its
// integer operand (PMULT), * of an array address becomes FIRSTELEMENT, and
// bit-field members are wrapped in BITFIELD. Folding lives in
// type_expr_fold.cpp, the printf/scanf analysis in type_expr_format.cpp.
#include "type_expr.h"

#include <cstring>
#include <string>

#include "declaration.h"
#include "machines/jrisc/machine.h"
#include "main.h"
#include "type_expr_internal.h"

// Types an expression tree in place: type_expression runs simple_fold and then check, which
// dispatches on the node kind to one rule per kind. A rule checks its operands first, then sets
// the node's type, lvalue and sidefx from theirs; a false result stops the walk, while a mere
// warning still returns true. Rules may turn a node into another kind under the same pointer
// (wrap, adopt), so a caller must read kind and type again after checking a child. The flags in
// check_mode are shared by the rules and tell which context the expression stands in.
CheckMode check_mode;

namespace {

// A null type gives 0, so the predicates built on this accept an untyped node. NQ leaves the bare
// type code, whereas NU, used further down, keeps UNSIGNED as well.
int code(const Type *t) { return t ? t->flags & NQ : 0; }
bool is_pointer(const Type *t) { return code(t) == POINTER; }
bool is_arith(const Type *t) { return t && (is_arith_code(t->flags) || code(t) == ENUM); }
bool is_integer(const Type *t) { return t && (is_integer_code(t->flags) || code(t) == ENUM); }
bool is_scalar(const Type *t) { return is_arith(t) || is_pointer(t); }
bool is_struct(const Type *t) { return code(t) == STRUCT || code(t) == UNION; }

// With 16 bits this gives 65535 for unsigned and 32767 for signed. A 64-bit unsigned maximum does
// not fit int64_t and comes back as -1, so ordering two results by size is meaningful for narrower
// types.
int64_t max_of(int flags) {
  int64_t bits = type_sizes[flags & NQ] * char_bit;
  if (bits >= 64) return (flags & UNSIGNED) ? -1 : INT64_MAX;
  return (flags & UNSIGNED) ? (int64_t{1} << bits) - 1 : (int64_t{1} << (bits - 1)) - 1;
}

// The node takes ownership of `t` and its old type is released. `t` must therefore not be the old
// type or a part of it: callers build the new type from a copy_type before the call.
void set_type(ExprNode *n, Type *t) {
  freetyp(n->type);
  n->type = t;
}

bool check(ExprNode *n, const Type *context);

// Moves `n` one level down and puts a node of `kind` and type `t` in its
// place, so that the parent's pointer stays valid.
void wrap(ExprNode *n, int kind, Type *t) {
  // The shallow copy hands children and type over to the inner node; clearing `n` afterwards keeps
  // both nodes from owning the same pointers.
  ExprNode *inner = new ExprNode(*n);
  *n = ExprNode{};
  n->kind = kind;
  n->left = inner;
  n->type = t;
  n->sidefx = inner->sidefx;
  n->depth = inner->depth + 1;
}

// Limited to scalars, because naming a whole volatile struct or array reads nothing yet;
// check_member passes the qualifier on to the member, where the access is counted.
bool volatile_scalar(const Type *t) { return (t->flags & VOLATILE) && is_scalar_code(t->flags); }

// Side effects of computing the address of lvalue `o`. The object itself
// is not accessed, so a volatile one is not read: only what designating it
// evaluates counts (the pointer of a dereference, a call, an index).
int address_sidefx(const ExprNode *o) {
  // For &(*f()).m the walk goes from the member to the dereference and returns the 1 of the call.
  // For &s.m with a volatile s it ends at the identifier and returns 0, although the member node
  // itself carries a side effect.
  switch (node_kind(o)) {
    case IDENTIFIER: return 0;
    case DEREF_STRUCT: case DEREF_STRUCT_PTR:
    case FIRSTELEMENT: return address_sidefx(o->left);
    case DEREF: return o->left->sidefx;
  }
  return o->sidefx;
}

}  // namespace

// Arrays and functions used as values become their addresses. A
// variable-length array variable holds the address of its storage, so its
// value is that address.
void decay_value(ExprNode *n) {
  // Must come before the general array case, which would take the address of the variable that
  // holds the pointer instead of using its value. The node is only retyped, and stops being an
  // lvalue.
  if (code(n->type) == ARRAY && node_kind(n) == IDENTIFIER && is_vla(n->type)) {
    set_type(n, new_type(POINTER, copy_type(n->type->next)));
    n->lvalue = 0;
    return;
  }
  if (code(n->type) == ARRAY)
    wrap(n, ADDRESS_ARRAY, new_type(POINTER, copy_type(n->type->next)));
  else if (code(n->type) == FUNCTION)
    wrap(n, ADDRESS, new_type(POINTER, copy_type(n->type)));
  else
    return;
  // wrap copied the object's own side effects; they are replaced here, since forming the address
  // does not read the object. After the wrap the object is n->left.
  n->sidefx = address_sidefx(n->left);
}

// Builds the byte size of an array type as a tree: fixed dimensions are multiplied into one
// constant, run-time ones become identifier nodes for their variables. For int a[n][3] with 4-byte
// int the constant is 3 * 4 = 12 and the tree is n * 12; without a run-time dimension just the
// constant node is returned. The product nodes still have to be typed by the caller, as
// scale_index does.
ExprNode *vla_size_tree(const Type *t) {
  int64_t constant = 1;
  ExprNode *product = nullptr;
  for (; code(t) == ARRAY; t = t->next) {
    if (!t->vla_dim) {
      constant *= t->size;
      continue;
    }
    ExprNode *dim = new_node(IDENTIFIER);
    dim->var = t->vla_dim;
    product = product ? new_node(MULT, product, dim) : dim;
  }
  ExprNode *c = int_constant_node(INT | UNSIGNED, constant * type_size(t));
  return product ? new_node(MULT, product, c) : c;
}

namespace {

// Checks a child that is used as a value: it is decayed and its side effects are added to the
// parent's. Rules that need the object itself (the target of an assignment, the operand of & or of
// a member access) call check directly, because decay would turn an array into an address.
bool operand(ExprNode *parent, ExprNode *child, const Type *context = nullptr) {
  if (!child || !check(child, context)) return false;
  decay_value(child);
  parent->sidefx |= child->sidefx;
  return true;
}

// The left operand goes first and a failure there skips the right one, so one bad expression does
// not draw a string of follow-up messages.
bool operands(ExprNode *n, const Type *context = nullptr) {
  return operand(n, n->left, context) && operand(n, n->right, context);
}

bool is_null_constant(const ExprNode *n) {
  int64_t v;
  return integer_constant(n, v) && v == 0;
}

int qualifiers(const Type *t) { return t->flags & (CONST | VOLATILE | RESTRICT); }

bool points_to_void(const Type *t) { return is_pointer(t) && code(t->next) == VOID; }

// Both arguments must be pointers, as their `next` is read. Void on either side matches anything;
// lost qualifiers are a separate matter, handled in assign_to_pointer.
bool pointers_compatible(const Type *a, const Type *b) {
  if (points_to_void(a) || points_to_void(b)) return true;
  return compatible_types(a->next, b->next, NU);
}

// --- Identifiers ----------------------------------------------------------------

const char *const printf_family[] = {"printf", "fprintf", "sprintf", "scanf", "fscanf", "sscanf"};

bool in_printf_family(const char *name) {
  for (const char *f : printf_family)
    if (!strcmp(f, name)) return true;
  return false;
}

// Library functions that pull in further parts of the library.
void needs_reference(const char *name) {
  // A name that is already an external variable is left alone, so repeated uses of a library
  // function add its reference once.
  if (find_ext_var(name)) return;
  Var *v = add_var(name, new_type(INT), EXTERN, nullptr);
  v->flags |= VAR_NEEDS_ONLY;
}

// Called from check_identifier, so naming one of these functions is enough to add the references,
// for instance when its address is taken without a call.
void library_needs(const char *name) {
  char buf[64];
  if (!strcmp(name, "strtod")) {
    snprintf(buf, sizeof buf, "vfscanf.%ld", 17L);
    needs_reference(buf);
  } else if (!strcmp(name, "strtof") || !strcmp(name, "atof")) {
    snprintf(buf, sizeof buf, "vscanf.%ld", 17L);
    needs_reference(buf);
  } else if (!strcmp(name, "tmpnam")) {
    snprintf(buf, sizeof buf, "vfprintf.%ld", 129L);
    needs_reference(buf);
  } else if (!strcmp(name, "fopen")) {
    for (const char *n : {"__read.2", "__write.2", "stdin.2", "stdout.2", "stderr.2"})
      needs_reference(n);
  }
}

bool enumerator_var_to_constant(ExprNode *n, Var *v);

bool check_identifier(ExprNode *n) {
  // A compiler-made identifier node (a VLA's dimension) names its variable.
  Var *v = n->identifier ? find_var(n->identifier, 0) : n->var;
  // A typedef name is no value and is refused like an unknown one. An undeclared callee does not
  // get here, since check_callee declares it first.
  if (!v || v->storage_class == TYPEDEF) {
    report(82, n->identifier);
    return false;
  }
  if (n->identifier && enumerator_var_to_constant(n, v)) return true;
  // Within an extern inline function, a file-scope static that is not const draws 302; the
  // expression is still accepted.
  if (check_mode.extern_inline && v->nesting == 0 && v->storage_class == STATIC &&
      *v->identifier && !is_const_type(v->type))
    report(302, v->identifier);
  n->var = v;
  set_type(n, copy_type(v->type));
  // A function name is no lvalue, so it cannot be assigned to; check_address lets it through by
  // testing for FUNCTION separately.
  n->lvalue = code(v->type) != FUNCTION;
  // check_address sets the mark before it checks its operand, so &v of a volatile v does not count
  // as reading v.
  bool marked = n->kind & MARKED_IDENTIFIER;
  if ((v->type->flags & VOLATILE) && !marked) n->sidefx = 1;
  if (v->storage_class == EXTERN && code(v->type) == FUNCTION) library_needs(v->identifier);
  return true;
}

}  // namespace

bool enumerator_to_constant(ExprNode *n) { return enumerator_var_to_constant(n, find_var(n->identifier, 0)); }

namespace {

// enumerator_to_constant with the name already looked up (`v`).
bool enumerator_var_to_constant(ExprNode *n, Var *v) {
  // The enumerator's value sits in the clist of its variable. Without one there is nothing to
  // substitute, and the node stays an ordinary identifier of enum type.
  if (!v || (v->type->flags & NQ) != ENUM || !v->clist) return false;
  int64_t value = const_as_int(v->clist->value, INT);
  n->kind = CONSTANT;
  set_type(n, new_type(INT | CONST));
  set_const_int(n->value, INT, (uint64_t)value);
  n->var = nullptr;
  return true;
}

}  // namespace

// --- Usual conversions ----------------------------------------------------------

int promote(int flags) {
  // The integer promotions. With 16-bit short and int, an unsigned short can hold 65535, more than
  // the 32767 of int, and becomes unsigned int; an 8-bit unsigned char stops at 255 and becomes
  // int. Wider types keep their signedness and lose their qualifiers.
  int c = flags & NQ;
  if (c == ENUM || c == BOOL) return INT;
  if (c == CHAR || c == SHORT) {
    bool u = flags & UNSIGNED;
    if (u && max_of(c | UNSIGNED) > max_of(INT)) return INT | UNSIGNED;
    return INT;
  }
  return flags & NU;
}

// The tests run from the highest rank down, and each relies on the earlier ones having failed.
// Floating types are settled first, so just integer types reach promote.
int arith_type(int a, int b) {
  int ca = a & NQ, cb = b & NQ;
  if (ca == LDOUBLE || cb == LDOUBLE) return LDOUBLE;
  if (ca == DOUBLE || cb == DOUBLE) return DOUBLE;
  if (ca == FLOAT || cb == FLOAT) return FLOAT;
  a = promote(a);
  b = promote(b);
  auto either = [&](int t) { return a == t || b == t; };
  if (either(LLONG | UNSIGNED)) return LLONG | UNSIGNED;
  if (either(LLONG)) return LLONG;
  if (either(LONG | UNSIGNED)) return LONG | UNSIGNED;
  // Signed long wins only if it can hold every unsigned int. With 16-bit int and 32-bit long,
  // 2147483647 is not below 65535 and the result is long; with both at 32 bits it is below
  // 4294967295 and the result is unsigned long.
  if (either(LONG) && either(INT | UNSIGNED))
    return max_of(LONG) < max_of(INT | UNSIGNED) ? LONG | UNSIGNED : LONG;
  if (either(LONG)) return LONG;
  if (either(INT | UNSIGNED)) return INT | UNSIGNED;
  return INT;
}

Type *arith_type_record(int a, int b) { return new_type(arith_type(a, b)); }

namespace {

Type *binary_arith_type(const ExprNode *n) {
  Type *t = arith_type_record(n->left->type->flags, n->right->type->flags);
  // arith_type drops the qualifiers, so VOLATILE is put back on the result when either operand has
  // it.
  if ((n->left->type->flags | n->right->type->flags) & VOLATILE) t->flags |= VOLATILE;
  return t;
}

const char *operator_name(int kind) { return ename[kind]; }

// --- Assignment compatibility ---------------------------------------------------

bool assign_to_pointer(const Type *dest, ExprNode *src) {
  // Among integers, a constant zero is accepted silently, another constant with message 113, and a
  // value not known at compile time is refused with 39.
  const Type *st = src->type;
  if (is_integer(st)) {
    if (is_null_constant(src)) return true;
    int64_t v;
    if (integer_constant(src, v)) {
      report(113);
      return true;
    }
    report(39);
    return false;
  }
  if (!is_pointer(st)) {
    report(39);
    return false;
  }
  if (!pointers_compatible(dest, st)) report(85);
  // Qualifiers the source's target has and the destination's lacks: assigning a const char * to a
  // char * leaves CONST here and reports 91. The assignment is accepted all the same. One pointer
  // level is compared.
  int lost = qualifiers(st->next) & ~qualifiers(dest->next);
  if (lost & CONST) report(91);
  if (lost & VOLATILE) report(100);
  return true;
}

// A constant assigned to a narrower integer type: a value that only changes
// its sign gives the (default-off) 362, one that loses bits 363.
void check_constant_range(const Type *dest, const ExprNode *src) {
  int64_t v;
  if (!is_integer(dest) || !integer_constant(src, v) || (dest->flags & BOOL_QUAL)) return;
  int df = code(dest) == ENUM ? INT : dest->flags & NU;
  int64_t bits = type_sizes[df & NQ] * char_bit;
  // Leaving here for 64-bit targets keeps the shift and `half * 2` below within range.
  if (bits >= 64) return;
  bool src_unsigned = src->type->flags & UNSIGNED;
  uint64_t u = (uint64_t)v;
  // For an 8-bit target half is 128. Unsigned: 255 fits, -1 is at least -128 and counts as a mere
  // change of sign (362), 256 loses bits (363). Signed: 127 fits, 200 is below 256 and gives 362,
  // 300 and -200 give 363.
  int64_t half = int64_t{1} << (bits - 1);
  bool fits = (df & UNSIGNED) ? (src_unsigned || v >= 0) && u < (uint64_t)(half * 2)
                              : (src_unsigned ? u < (uint64_t)half : v >= -half && v < half);
  if (fits) return;
  bool sign_only = (df & UNSIGNED) ? !src_unsigned && v < 0 && v >= -half
                                   : (src_unsigned || v >= 0) && u < (uint64_t)(half * 2);
  report(sign_only ? 362 : 363);
}

}  // namespace

// Shared by plain assignment, compound assignment and argument passing. `src` must already be
// typed and decayed, or an array would be refused where its address is acceptable. Only errors
// return false; range, qualifier and pointer-mismatch messages leave the result true.
bool check_assignment(const Type *dest, ExprNode *src) {
  const Type *st = src->type;
  if (!st || code(st) == VOID) {
    report(39);
    return false;
  }
  if (is_arith(dest)) {
    if (is_arith(st)) {
      check_constant_range(dest, src);
      return true;
    }
    if (is_pointer(st) && (dest->flags & BOOL_QUAL)) return true;
    report(39);
    return false;
  }
  if (is_pointer(dest)) return assign_to_pointer(dest, src);
  if (is_struct(dest)) {
    // Two struct types match when they share the same member record; equal layout alone is not
    // enough.
    if (is_struct(st) && dest->members == st->members) return true;
    report(38);
    return false;
  }
  if (is_vector_code(dest->flags) && (dest->flags & NQ) == (st->flags & NQ)) return true;
  report(39);
  return false;
}

namespace {

// --- Per-kind rules ---------------------------------------------------------------

bool check_comma(ExprNode *n) {
  // A comma is refused in a constant initializer unless the operand is not evaluated.
  if (check_mode.constant_initializer && !check_mode.unevaluated) {
    report(46);
    return false;
  }
  if (!operands(n)) return false;
  set_type(n, copy_type(n->right->type));
  return true;
}

bool assignable(ExprNode *target) {
  if (!target->lvalue) {
    report(86);
    return false;
  }
  if (is_const_type(target->type)) {
    report(87);
    return false;
  }
  if (!is_complete_type(target->type)) {
    report(88);
    return false;
  }
  return true;
}

bool check_assign(ExprNode *n) {
  // Checked without decay, so the target keeps its lvalue mark and declared type. That type is
  // then passed as the context of the right side.
  if (!check(n->left, nullptr)) return false;
  n->sidefx = 1 | n->left->sidefx;
  if (!operand(n, n->right, n->left->type)) return false;
  if (!assignable(n->left)) return false;
  if (!check_assignment(n->left->type, n->right)) return false;
  set_type(n, copy_type(n->left->type));
  return true;
}

// The operand keeps its object form here too. The step of a pointer is not scaled in this rule,
// unlike the integer operand in additive_rule.
bool check_incdec(ExprNode *n) {
  if (!check(n->left, nullptr)) return false;
  n->sidefx = 1;
  if (!assignable(n->left)) return false;
  if (!is_scalar(n->left->type)) {
    report(24);
    return false;
  }
  set_type(n, copy_type(n->left->type));
  return true;
}

bool check_cond(ExprNode *n, const Type *context);
bool binary_rule(ExprNode *n);

// a op= b: the operation node shares `a` with the assignment; it is typed
// by the binary rules but never simplified, so the sharing survives.
bool check_compound(ExprNode *n) {
  // The operation node's left child is the very node that n->left points to. It is checked once,
  // through `n`, and must not be replaced or freed through `op`.
  ExprNode *op = n->right;
  if (!check(n->left, nullptr)) return false;
  n->sidefx = 1;
  if (!assignable(n->left)) return false;
  // The shared operand is not passed through operand() a second time, so its side effects are
  // copied by hand.
  op->sidefx = n->left->sidefx;
  if (!operand(op, op->right)) return false;
  // Refused before binary_rule runs: for i += p, additive_rule would swap the operands to bring
  // the pointer to the left and break the sharing.
  if (!is_pointer(n->left->type) && is_pointer(op->right->type)) {
    report(39);
    return false;
  }
  // binary_rule is called directly because check_binary would go on to fold_binary, which may
  // rewrite the operation.
  if (!binary_rule(op) || !check_assignment(n->left->type, op)) return false;
  n->sidefx |= op->sidefx;
  set_type(n, copy_type(n->left->type));
  return true;
}

// Moves the detached node `keep` into `n`; n's old children and type are
// released.
void adopt(ExprNode *n, ExprNode *keep) {
  // `keep` must have been unlinked from its old parent first, or these calls would release it
  // along with the rest. Afterwards just its shell is deleted, as its children and type now belong
  // to `n`.
  free_expression(n->left);
  free_expression(n->right);
  freetyp(n->type);
  *n = *keep;
  // The & that set the mark has gone, and the node stands for the variable's value again.
  n->kind &= ~MARKED_IDENTIFIER;
  delete keep;
}

// Finds the common type of the two arms of ?:, which must both be typed and decayed. The
// arithmetic case comes first, so a literal 0 is taken as a null pointer only when the other arm
// is a pointer.
bool colon_type(ExprNode *colon) {
  ExprNode *a = colon->left, *b = colon->right;
  const Type *ta = a->type, *tb = b->type;
  if (is_arith(ta) && is_arith(tb)) {
    set_type(colon, binary_arith_type(colon));
  } else if (is_pointer(ta) && (is_pointer(tb) || is_null_constant(b))) {
    if (is_pointer(tb) && !pointers_compatible(ta, tb)) report(41);
    // If either arm is a void pointer the result is one: `tb` is taken when it points to void, and
    // otherwise `ta`, which may itself be the void pointer. With a null constant on the right,
    // `ta` is the pointer type.
    set_type(colon, copy_type(points_to_void(tb) ? tb : ta));
  } else if (is_pointer(tb) && is_null_constant(a)) {
    set_type(colon, copy_type(tb));
  } else if (is_struct(ta) && is_struct(tb) && ta->members == tb->members) {
    set_type(colon, copy_type(ta));
  } else if (code(ta) == VOID && code(tb) == VOID) {
    set_type(colon, new_type(VOID));
  } else {
    report(31);
    return false;
  }
  return true;
}

bool check_cond(ExprNode *n, const Type *context) {
  if (!operand(n, n->left)) return false;
  if (!is_scalar(n->left->type)) {
    report(29);
    return false;
  }
  ExprNode *colon = n->right;
  // Both arms are checked even when the condition is constant, so errors in the arm that is
  // dropped are still reported.
  if (!operand(colon, colon->left, context) || !operand(colon, colon->right, context))
    return false;
  n->sidefx |= colon->sidefx;
  if (!colon_type(colon)) return false;
  // A constant condition replaces the whole node by the chosen arm. The arm is unlinked from the
  // colon node before that is freed, and the old condition is saved because overwriting `n` loses
  // the pointer to it. The side effects gathered from both arms give way to those of the chosen
  // one.
  if (is_constant_node(n->left) && !n->left->sidefx) {
    bool truth = is_float_code(n->left->type->flags)
                     ? const_as_float(n->left->value, n->left->type->flags) != 0
                     : const_as_uint(n->left->value, n->left->type->flags) != 0;
    ExprNode *chosen = truth ? colon->left : colon->right;
    Type *t = copy_type(colon->type);
    if (truth)
      colon->left = nullptr;
    else
      colon->right = nullptr;
    if (debug_flags & 1) printf("constant conditional-expression simplified\n");
    ExprNode *old_cond = n->left;
    *n = *chosen;
    delete chosen;
    free_expression(old_cond);
    free_expression(colon);
    // The result keeps the common type of both arms: 1 ? 2 : 3.0 selects the int 2 but must be a
    // double, so it is wrapped in a cast. The cast node takes over `t`; otherwise it is freed.
    if (code(t) != VOID && is_arith(t) && !compatible_types(n->type, t, NU)) {
      wrap(n, CAST, t);
      return true;
    }
    freetyp(t);
    return true;
  }
  set_type(n, copy_type(colon->type));
  return true;
}

bool check_logical(ExprNode *n) {
  if (!operands(n)) return false;
  if (!is_scalar(n->left->type) || !is_scalar(n->right->type)) {
    report(89);
    return false;
  }
  set_type(n, new_type(INT));
  fold_constant_binary(n);
  return true;
}

bool integer_operands(ExprNode *n, int msg) {
  if (is_integer(n->left->type) && is_integer(n->right->type)) return true;
  report(msg);
  return false;
}

bool bitwise_rule(ExprNode *n) {
  if (!integer_operands(n, 90)) return false;
  set_type(n, binary_arith_type(n));
  return true;
}

int bits_of(const Type *t) { return (int)(type_size(t) * char_bit); }

bool shift_mod_rule(ExprNode *n) {
  if (!integer_operands(n, 101)) return false;
  int k = node_kind(n);
  if (k == MOD) {
    set_type(n, binary_arith_type(n));
    return true;
  }
  // A shift has the promoted type of its left operand alone; the type of the count plays no part.
  // MOD, handled above, uses the usual conversions of both operands.
  set_type(n, new_type(promote(n->left->type->flags)));
  int64_t count;
  // Both messages are warnings, and the shift keeps its type. An 8-bit char promoted to a 16-bit
  // int may be shifted by 12 without a message; a count of 16 reaches both widths and gives 367.
  if (integer_constant(n->right, count)) {
    if (count < 0)
      report(366);
    else if (count >= bits_of(n->type) && count >= bits_of(n->left->type))
      report(367);
  }
  return true;
}

bool multiplicative_rule(ExprNode *n) {
  if (!is_arith(n->left->type) || !is_arith(n->right->type)) {
    report(94);
    return false;
  }
  set_type(n, binary_arith_type(n));
  return true;
}

// The integer operand of pointer arithmetic is scaled by the element size.
void scale_index(ExprNode *index_holder, bool right, const Type *pointer) {
  // A reference to the parent's own link, so that storing the PMULT node at the end puts it
  // between the parent and the old index.
  ExprNode *&index = right ? index_holder->right : index_holder->left;
  int t = promote(index->type->flags);
  ExprNode *size;
  if (is_vla(pointer->next)) {  // the element size is known at run time only
    // The size tree is made of fresh nodes, which need a check of their own before they can be an
    // operand.
    size = vla_size_tree(pointer->next);
    check(size, nullptr);
  } else {
    // For p + 3 with 4-byte elements this yields 3 times 4, a byte offset of 12, in the promoted
    // type of the index.
    size = int_constant_node(t, type_size(pointer->next));
    size->kind = PCONSTANT;
  }
  ExprNode *p = new_node(PMULT, index, size);
  p->type = new_type(t);
  // The new node does not pass through operand(), so type and side effects are set by hand before
  // it is offered for folding.
  p->sidefx = index->sidefx;
  fold_binary(p, nullptr);
  index = p;
}

// Pointer arithmetic needs an element size, which neither void nor an incomplete type has.
bool pointer_target_ok(const Type *p) {
  if (points_to_void(p)) {
    report(95);
    return false;
  }
  if (!is_complete_type(p->next)) {
    report(78);
    return false;
  }
  return true;
}

// Handles four cases in turn: two numbers, two pointers (subtraction only), a number minus a
// pointer (refused), and a pointer with an integer. The order lets the last part assume exactly
// one pointer.
bool additive_rule(ExprNode *n) {
  const Type *l = n->left->type, *r = n->right->type;
  int k = node_kind(n);
  if (is_arith(l) && is_arith(r)) {
    set_type(n, binary_arith_type(n));
    return true;
  }
  if (!is_scalar(l) || !is_scalar(r)) {
    report(94);
    return false;
  }
  if (is_pointer(l) && is_pointer(r)) {
    if (k != SUB) {
      report(96);
      return false;
    }
    if (!pointers_compatible(l, r)) report(41);
    if (!pointer_target_ok(l)) return false;
    // The difference gets type INT and its operands stay unscaled; no division by the element size
    // is added to the tree here.
    set_type(n, new_type(INT));
    return true;
  }
  if (is_pointer(r) && k == SUB) {
    report(99);
    return false;
  }
  if (is_pointer(r)) {  // int + pointer: the pointer goes left
    // 3 + p becomes p + 3. The local types are swapped along with the nodes, since the rest of the
    // function takes `l` for the pointer. A subtraction with the pointer on the right was refused
    // above, so the order of operands is free to change.
    std::swap(n->left, n->right);
    std::swap(l, r);
  }
  if (!is_integer(r)) {
    report(97, operator_name(k));
    return false;
  }
  if (!pointer_target_ok(l)) return false;
  scale_index(n, true, l);
  set_type(n, copy_type(l));
  return true;
}

// An unsigned operand compared against 0 in a way that cannot vary.
void redundant_unsigned(const ExprNode *n) {
  // Catches u < 0, u >= 0, 0 > u and 0 <= u, which have a fixed result for an unsigned u; u > 0
  // and u <= 0 are left alone. Constant operands are excluded.
  int k = node_kind(n);
  const ExprNode *l = n->left, *r = n->right;
  bool lu = is_integer(l->type) && (l->type->flags & UNSIGNED) && !is_constant_node(l);
  bool ru = is_integer(r->type) && (r->type->flags & UNSIGNED) && !is_constant_node(r);
  if ((lu && is_null_constant(r) && (k == LESS || k == GREATEREQ)) ||
      (ru && is_null_constant(l) && (k == GREATER || k == LESSEQ)))
    report(165);
}

// Judges the operand opposite a pointer in a comparison: a pointer or constant zero passes
// silently, another integer constant passes with 40, and anything else fails with 93.
bool pointer_against(ExprNode *other) {
  if (is_pointer(other->type)) return true;
  int64_t v;
  if (integer_constant(other, v)) {
    if (v != 0) report(40);
    return true;
  }
  report(93);
  return false;
}

bool comparison_rule(ExprNode *n) {
  const Type *l = n->left->type, *r = n->right->type;
  if (!is_scalar(l) || !is_scalar(r)) {
    report(92);
    return false;
  }
  if (is_pointer(l) && !pointer_against(n->right)) return false;
  if (is_pointer(r) && !pointer_against(n->left)) return false;
  if (is_pointer(l) && is_pointer(r) && !pointers_compatible(l, r)) report(41);
  redundant_unsigned(n);
  set_type(n, new_type(INT));
  return true;
}

// Types the node from operands that are already checked and decayed, without folding it. That
// split lets check_compound use the same rules as check_binary.
bool binary_rule(ExprNode *n) {
  switch (node_kind(n)) {
    case OR: case XOR: case AND: return bitwise_rule(n);
    case EQUAL: case NOTEQUAL: case LESS: case LESSEQ: case GREATER: case GREATEREQ:
      return comparison_rule(n);
    case LSHIFT: case RSHIFT: case MOD: return shift_mod_rule(n);
    case ADD: case SUB: return additive_rule(n);
    case MULT: case DIV: return multiplicative_rule(n);
  }
  return false;
}

bool check_binary(ExprNode *n, const Type *context) {
  if (!operands(n)) return false;
  if (!binary_rule(n)) return false;
  // Folding comes last because it works on the typed node. The context goes to the folder and is
  // not handed to the operands.
  fold_binary(n, context);
  return true;
}

bool check_unary(ExprNode *n) {
  if (!operand(n, n->left)) return false;
  const Type *t = n->left->type;
  switch (node_kind(n)) {
    case MINUS:
      if (!is_arith(t)) {
        report(107);
        return false;
      }
      // Floating operands keep their type without qualifiers; integers are promoted, so the
      // negation of a char is an int.
      set_type(n, new_type(is_float_code(t->flags) ? t->flags & NU : promote(t->flags)));
      break;
    case LOGNOT:
      if (!is_scalar(t)) {
        report(108);
        return false;
      }
      set_type(n, new_type(INT));
      break;
    case BITNOT:
      if (!is_integer(t)) {
        report(109);
        return false;
      }
      set_type(n, new_type(promote(t->flags)));
      break;
  }
  fold_constant_unary(n);
  return true;
}

bool check_deref(ExprNode *n) {
  if (!operand(n, n->left)) return false;
  const Type *p = n->left->type;
  if (!is_pointer(p)) {
    report(111);
    return false;
  }
  // A function type is let through although it has no size, so that a function pointer can be
  // dereferenced for a call.
  if (!is_complete_type(p->next) && code(p->next) != FUNCTION) {
    report(112);
    return false;
  }
  int k = node_kind(n->left);
  ExprNode *object = n->left->left;
  // * cancels &, and the object's own node takes the place of both. An identifier is cancelled
  // only when the value stored in its node is 0; otherwise the ordinary dereference below applies.
  // Since operand() turns a function name into its address, *f can end up as f again.
  if (k == ADDRESS && (node_kind(object) != IDENTIFIER ||
                       const_as_int(object->value, MAX_INT) == 0)) {
    n->left->left = nullptr;
    adopt(n, object);
    return true;
  }
  if (k == ADDRESS_ARRAY || k == ADDRESS_STRUCT) {
    if (debug_flags & 1) printf("substitutet * and %s with FIRSTELEMENT\n", ename[k]);
    // `object` is unlinked so that freeing the address node spares it. The type has to be copied
    // before that call as well, because `p` belongs to the node being freed.
    n->left->left = nullptr;
    set_type(n, copy_type(p->next));
    free_expression(n->left);
    n->left = object;
    n->kind = FIRSTELEMENT;
    n->lvalue = object->lvalue;
    if (volatile_scalar(n->type)) n->sidefx = 1;  // reading the element is an access
    return true;
  }
  set_type(n, copy_type(p->next));
  n->lvalue = 1;
  if (p->next->flags & VOLATILE) n->sidefx = 1;
  return true;
}

// The operand is checked without decay, so &a of an array is a pointer to the whole array and not
// to its first element.
bool check_address(ExprNode *n) {
  ExprNode *o = n->left;
  if (node_kind(o) == IDENTIFIER) o->kind |= MARKED_IDENTIFIER;
  if (!check(o, nullptr)) return false;
  // Set from the address alone: a volatile object that is merely designated must not leave its
  // access mark on the parent.
  n->sidefx = address_sidefx(o);
  if (!o->lvalue && code(o->type) != FUNCTION) {
    report(115);
    return false;
  }
  if (node_kind(o) == IDENTIFIER && o->var && o->var->storage_class == REGISTER) {
    report(117);
    return false;
  }
  if (node_kind(o) == BITFIELD) {
    report(115);
    return false;
  }
  // Such a variable already holds the address of its storage, so & reduces to the identifier,
  // retyped as a pointer to the array. The pointer type is built first, because adopt deletes the
  // shell of `o`.
  if (node_kind(o) == IDENTIFIER && is_vla(o->type)) {  // the variable's value
    Type *p = new_type(POINTER, copy_type(o->type));
    n->left = nullptr;
    adopt(n, o);
    set_type(n, p);
    n->lvalue = 0;
    return true;
  }
  if (code(o->type) == ARRAY) n->kind = ADDRESS_ARRAY;
  if (is_struct(o->type)) n->kind = ADDRESS_STRUCT;
  set_type(n, new_type(POINTER, copy_type(o->type)));
  return true;
}

// Refusals return false. The other messages, on a stricter alignment (167), a nonzero constant
// made a pointer (81) or a size that differs (103, 106, 166), are warnings and let the cast stand.
bool cast_rule(const Type *to, ExprNode *src) {
  const Type *from = src->type;
  int tc = code(to), fc = code(from);
  if (tc == VOID) return true;
  if (fc == VOID) {
    report(102);
    return false;
  }
  if (tc == POINTER) {
    if (fc == POINTER) {
      if (type_align(to->next) > type_align(from->next)) report(167);
      return true;
    }
    if (!is_integer(from)) {
      report(104);
      return false;
    }
    int64_t v;
    if (integer_constant(src, v) && v != 0) report(81);
    if (type_size(from) > type_size(to)) report(103);
    return true;
  }
  if (is_arith(to) && fc == POINTER) {
    if (!is_integer(to)) {
      report(105);
      return false;
    }
    if (type_size(to) < type_size(from)) report(106);
    return true;
  }
  if (is_arith(to) && is_arith(from)) {
    if (type_size(to) < type_size(from)) report(166);
    return true;
  }
  if (is_vector_code(to->flags) && is_vector_code(from->flags)) return true;
  report(105);
  return false;
}

// The target type is already on the node when it gets here, so success leaves the type as it is.
bool check_cast(ExprNode *n) {
  if (!operand(n, n->left)) return false;
  if (!cast_rule(n->type, n->left)) return false;
  ExprNode *o = n->left;
  // A constant operand is converted at once and the cast node itself becomes the constant. The new
  // value is computed before the operand is freed.
  if (is_constant_node(o) && node_kind(o) == CONSTANT && is_scalar(n->type) &&
      is_scalar(o->type)) {
    int to = n->type->flags & (NU | BOOL_QUAL);
    ConstValue v = convert_const(o->value, o->type->flags & NU, to);
    free_expression(o);
    n->left = nullptr;
    n->kind = CONSTANT;
    n->value = v;
  }
  return true;
}

// --- Member access ----------------------------------------------------------------

// The member `name` of `decl`, searching unnamed struct/union members too.
const StructMember *find_member(const StructDecl *decl, const char *name) {
  // Searches in declaration order and enters an unnamed struct or union where it stands, so the
  // first match wins. `decl` must not be null.
  for (int i = 0; i < decl->count; i++) {
    const StructMember &m = decl->members[i];
    if (m.name && !strcmp(m.name, name)) return &m;
    if ((!m.name || !*m.name) && is_struct(m.type) && m.type->members)
      if (const StructMember *inner = find_member(m.type->members, name)) return inner;
  }
  return nullptr;
}

bool check_member(ExprNode *n) {
  if (!check(n->left, nullptr)) return false;
  n->sidefx = n->left->sidefx;
  const Type *s = n->left->type;
  if (!is_struct(s)) {
    report(8);
    return false;
  }
  if (!s->members || s->members->count == 0) {
    report(11);
    return false;
  }
  // The right child is just a carrier for the member's name and is not checked as an expression.
  const StructMember *m = find_member(s->members, n->right->identifier);
  if (!m) {
    report(116, n->right->identifier);
    return false;
  }
  set_type(n, copy_type(m->type));
  // A member takes on the const and volatile of its struct, so assigning to a member of a const
  // struct is refused like assigning to a const object.
  n->type->flags |= s->flags & (CONST | VOLATILE);
  if (volatile_scalar(n->type)) n->sidefx = 1;  // reading the member is an access
  // A member is an lvalue if its struct is one; the result of a call is not, so f().m cannot be
  // assigned to.
  n->lvalue = n->left->lvalue || node_kind(n->left) == DEREF;
  if (m->bit_width > 0) {
    // Saved because wrap puts a fresh node in place of `n`; the BITFIELD node needs the mark for
    // assignments to the field.
    int lv = n->lvalue;
    // The value of an unsigned field narrower than int fits an int and is
    // promoted to it; the member node below keeps the declared type.
    Type *t = copy_type(m->type);
    t->flags |= s->flags & (CONST | VOLATILE);  // a field of a volatile struct is volatile
    int c = code(t);
    // With a 16-bit int, a 5-bit unsigned field holds at most 31 and becomes int, while a 16-bit
    // one stays unsigned.
    if ((t->flags & UNSIGNED) && (c == INT || c == LONG) && m->bit_width < char_bit * type_size(t))
      t->flags = (t->flags & ~(NQ | UNSIGNED)) | INT;
    wrap(n, BITFIELD, t);
    n->bit_width = m->bit_width;
    n->bit_offset = m->bit_offset;
    n->lvalue = lv;
  }
  return true;
}

bool check_call(ExprNode *n);

bool check(ExprNode *n, const Type *context) {
  if (!n) return false;  // an operand the parser could not build (reported)
  // Cleared on each check, so a rule whose result can be assigned to has to set it again.
  n->lvalue = 0;
  switch (node_kind(n)) {
    case COMMA: return check_comma(n);
    case ASSIGN: return check_assign(n);
    // Stands for all compound assignments: the actual operator is the kind of the node in
    // n->right.
    case ASSIGN_ADD: return check_compound(n);
    case PREINC: case POSTINC: case PREDEC: case POSTDEC: return check_incdec(n);
    case COND: return check_cond(n, context);
    case LOR: case LAND: return check_logical(n);
    case OR: case XOR: case AND: case EQUAL: case NOTEQUAL: case LESS: case LESSEQ:
    case GREATER: case GREATEREQ: case LSHIFT: case RSHIFT: case ADD: case SUB:
    case MULT: case DIV: case MOD:
      return check_binary(n, context);
    case MINUS: case LOGNOT: case BITNOT: return check_unary(n);
    case DEREF: return check_deref(n);
    case ADDRESS: return check_address(n);
    case CAST: return check_cast(n);
    case CALL: return check_call(n);
    case DEREF_STRUCT: case DEREF_STRUCT_PTR: return check_member(n);
    case IDENTIFIER: return check_identifier(n);
    case STRING: case COMPOUND_LITERAL:
      n->lvalue = 1;
      return true;
    // These are constants or shapes the checker itself produces. They carry their type already and
    // are accepted without another walk through their children.
    case CONSTANT: case PCONSTANT: case ADDRESS_ARRAY: case ADDRESS_STRUCT:
    case FIRSTELEMENT: case PMULT: case BITFIELD: case LOWERED:
      return n->type != nullptr;
  }
  ierror("type_expr");
  return false;
}

// --- Calls ------------------------------------------------------------------------

Var *implicit_declaration(ExprNode *callee) {
  // Declares an unknown callee as a function returning int. Its parameter record is empty, so
  // check_arguments then treats the call as one without a prototype.
  const char *name = callee->identifier;
  report(161, name);
  int saved = nesting_level;
  nesting_level = 0;
  StructDecl *params = new_struct_decl(FUNCTION, 0);
  Type *fn = new_type(FUNCTION, new_type(INT));
  fn->members = params;
  nesting_level = saved;
  // The name may exist as an external without being visible here. That variable is reused, with 68
  // if its type disagrees, and the new type is freed.
  if (Var *ext = find_ext_var(name)) {
    if (!compatible_types(ext->type, fn, 0x7ff)) report(68, name);
    freetyp(fn);
    return ext;
  }
  return add_var(name, fn, EXTERN, nullptr);
}

bool check_callee(ExprNode *n) {
  ExprNode *f = n->left;
  // Has to come before the check, which would report an undeclared name as an error.
  if (node_kind(f) == IDENTIFIER && !find_var(f->identifier, 0)) implicit_declaration(f);
  // No decay here, so a function name keeps its FUNCTION type; a function pointer is looked
  // through by one level below.
  if (!check(f, nullptr)) return false;
  n->sidefx = 1;
  const Type *t = f->type;
  if (is_pointer(t)) t = t->next;
  if (code(t) != FUNCTION) {
    report(26);
    return false;
  }
  return true;
}

const Type *function_type(const ExprNode *callee) {
  const Type *t = callee->type;
  return is_pointer(t) ? t->next : t;
}

// An empty record means no prototype. A final VOID entry is not counted: a record holding just
// VOID has 0 parameters but is still a prototype, so the call draws no 162.
int fixed_parameters(const StructDecl *d, bool &prototyped) {
  prototyped = d && d->count > 0;
  if (!prototyped) return 0;
  int n = d->count;
  if ((d->members[n - 1].type->flags & NQ) == VOID) n--;
  return n;
}

bool check_arguments(ExprNode *n, const Type *fn) {
  bool prototyped;
  int params = fixed_parameters(fn->members, prototyped);
  if (!prototyped) {
    report(162);
    if (node_kind(n->left) == IDENTIFIER && in_printf_family(n->left->identifier)) report(213);
  }
  int i = 0;
  for (ArgNode *a = n->args; a; a = a->next, i++) {
    // The parameter type serves as context and as the target of the assignment check. Arguments
    // beyond the fixed parameters get neither, but must still not be void.
    const Type *pt = i < params ? fn->members->members[i].type : nullptr;
    if (!operand(n, a->arg, pt)) return false;
    if (code(a->arg->type) == VOID) {
      report(39);
      return false;
    }
    if (pt && !check_assignment(pt, a->arg)) return false;
  }
  // Too few arguments are reported, yet the call is accepted and typed.
  if (i < params) report(83);
  return true;
}

bool contains_call(const ExprNode *n) {
  if (!n) return false;
  if (node_kind(n) == CALL) return true;
  return contains_call(n->left) || contains_call(n->right);
}

// Copies children and types so that both trees can be freed independently. Argument lists and
// characters are cleared, not copied, which is why the caller rules out trees containing a call.
ExprNode *copy_tree(const ExprNode *n) {
  if (!n) return nullptr;
  ExprNode *c = new ExprNode(*n);
  c->type = copy_type(n->type);
  c->left = copy_tree(n->left);
  c->right = copy_tree(n->right);
  c->args = nullptr;
  c->chars = nullptr;
  return c;
}

// A member function of a library base (its type's attribute names
// "libcall") receives the address of the struct it was reached through.
void prepend_library_base(ExprNode *n) {
  ExprNode *f = n->left;
  if (node_kind(f) != DEREF_STRUCT) return;
  bool libcall = false;
  // The attribute may sit anywhere along the type chain, so a member declared as a pointer to a
  // function is recognised too.
  for (const Type *t = f->type; t; t = t->next)
    if (t->attr && strstr(t->attr, "libcall")) libcall = true;
  if (!libcall) return;
  // The base expression is evaluated again for the added argument, and a call within it would run
  // twice.
  if (contains_call(f->left)) ierror("type_expr");
  ExprNode *base = new_node(ADDRESS, copy_tree(f->left));
  if (!type_expression(base, nullptr)) {
    free_expression(base);
    return;
  }
  ArgNode *a = new ArgNode;
  a->arg = base;
  a->next = n->args;
  n->args = a;
}

// A function declared with the "nofloat" attribute (the <math.h>
// functions) needs floating-point arithmetic, which the target lacks: its
// call is one error here rather than a link failure later.
bool needs_floating_point(const ExprNode *n) {
  // Relies on check_callee having filled in `var`. Calls through a pointer or a member are not
  // covered.
  const ExprNode *f = n->left;
  if (node_kind(f) != IDENTIFIER || !f->var || !f->var->vattr) return false;
  if (!strstr(f->var->vattr, "nofloat")) return false;
  std::string what = std::string(f->var->identifier) + ": no floating-point arithmetic on this target";
  report(97, what.c_str());
  return true;
}

bool check_call(ExprNode *n) {
  if (!check_callee(n)) return false;
  if (needs_floating_point(n)) return false;
  const Type *fn = function_type(n->left);
  if (!check_arguments(n, fn)) return false;
  set_type(n, copy_type(fn->next));
  n->sidefx = 1;
  // Comes after check_arguments, so the added base address is not counted or compared with the
  // declared parameters.
  prepend_library_base(n);
  if (node_kind(n->left) == IDENTIFIER && n->left->var) check_format_call(n, n->left->var);
  return true;
}

}  // namespace

// The entry point; also re-entered by prepend_library_base for the node it builds. The tree is
// changed in place, and a false result can leave it partly typed.
bool type_expression(ExprNode *node, const Type *context) {
  if (!node) return false;
  simple_fold(node);
  bool ok = check(node, context);
  if (ok && (debug_flags & 1)) print_expression(stdout, node);
  return ok;
}
