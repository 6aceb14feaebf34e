// Initialization of automatic objects: the code that gives an automatic
// variable, or a compound literal inside a function, the value its
// initializer list describes. Small objects, and objects that are mostly
// computed, are assigned element by element with every part the list does
// not mention set to zero. Larger ones are copied whole from an anonymous
// constant object holding the constant part of the list, and only the
// computed elements are assigned afterwards.
#include "declaration.h"
#include "declaration_data.h"
#include "ic_internal.h"
#include "machines/jrisc/machine.h"
#include "main.h"

namespace {

int code(const Type *t) { return t->flags & NQ; }
bool is_aggregate(const Type *t) {
  int c = code(t);
  return c == ARRAY || c == STRUCT || c == UNION;
}
// A leaf only code can evaluate: an expression, or a struct value (-2).
bool is_computed(const ConstList *leaf) { return leaf && leaf->tree; }

// The object being initialized.
struct Target {
  Var *var;
  int64_t align;   // alignment of the object's start
  bool constants;  // constants and zeros are assigned too, not only computed leaves
};

Operand place(const Target &t, int64_t offset) {
  Operand o{};
  o.flags = VAROBJ;
  o.var = t.var;
  o.value.vmax = offset;
  return o;
}

// Stores zeros over [offset, offset + size) with the widest aligned stores.
void zero_range(const Target &t, int64_t offset, int64_t size) {
  static const int widths[] = {INT, SHORT, CHAR};
  while (size > 0) {
    int type = CHAR;
    int64_t chunk = 1;
    for (int w : widths) {
      int64_t s = type_size_of(w);
      if (s <= size && s <= t.align && offset % s == 0) {
        type = w;
        chunk = s;
        break;
      }
    }
    gen_assign(int_constant(type, 0), place(t, offset), type);
    offset += chunk;
    size -= chunk;
  }
}

void assign_expression(const Target &t, int64_t offset, const Type *type, ExprNode *e) {
  gen_ic(e, 0, 0);
  Operand v = e->result_operand;
  if (is_scalar_code(type->flags)) v = convert_value(v, op_type(e->type), op_type(type));
  gen_assign(v, place(t, offset), type);
}

void init_object(const Target &t, int64_t offset, const Type *type, const ConstList *init);

void init_scalar(const Target &t, int64_t offset, const Type *type, const ConstList *leaf) {
  if (is_computed(leaf)) {
    assign_expression(t, offset, type, leaf->tree);
    return;
  }
  if (!t.constants) return;
  Operand c{};
  c.flags = CONSTOBJ;  // all-zero bytes read as zero in every type
  if (leaf) c.value = leaf->value;
  gen_assign(c, place(t, offset), type);
}

// Elements in index order; the gaps and the rest are zeros. An array
// without size here is a flexible member: it has no room.
void init_array(const Target &t, int64_t offset, const Type *type, const ConstList *list) {
  if (type->size == 0) return;
  int64_t element = type_size(type->next);
  int64_t next = 0;  // first element not yet initialized
  for (const ConstList *e = list; e; e = e->next) {
    if (e->index < next || e->index >= type->size) continue;
    if (t.constants) zero_range(t, offset + next * element, (e->index - next) * element);
    init_object(t, offset + e->index * element, type->next, e->sub);
    next = e->index + 1;
  }
  if (t.constants) zero_range(t, offset + next * element, (type->size - next) * element);
}

// The element of a struct's sorted list for member `index`.
const ConstList *member_element(const ConstList *&cursor, int index) {
  while (cursor && cursor->index < index) cursor = cursor->next;
  return cursor && cursor->index == index ? cursor : nullptr;
}

// The members [first, end) sharing the storage unit `first` starts, and
// the unit's size and type (its widest field), as the struct layout makes
// them.
struct Unit {
  int first, end;
  int64_t size;
  const Type *type;
};

Unit unit_at(const StructDecl *d, int first) {
  Unit u{first, first + 1, 0, d->members[first].type};
  while (u.end < d->count && d->members[u.end].bit_offset > 0) u.end++;
  for (int i = first; i < u.end; i++) {
    int64_t s = type_size(d->members[i].type);
    if (s > u.size) {
      u.size = s;
      u.type = d->members[i].type;
    }
  }
  return u;
}

// A run of bit-fields: the constant fields or-ed into one value stored
// once, then each computed field inserted into the unit.
void init_bitfields(const Target &t, int64_t offset, const StructDecl *d, const Unit &u,
                    const ConstList *&cursor) {
  int bits = (int)(u.size * char_bit);
  int ut = op_type(u.type);
  uint64_t constant = 0;
  const ConstList *cur = cursor;
  for (int i = u.first; i < u.end; i++) {
    const StructMember &m = d->members[i];
    const ConstList *e = member_element(cur, i);
    if (!e || !e->sub || is_computed(e->sub) || m.bit_width <= 0 || m.bit_width >= 64) continue;
    int shift = bits - m.bit_offset - m.bit_width;
    if (shift < 0) continue;  // the layout never makes these
    uint64_t mask = (uint64_t{1} << m.bit_width) - 1;
    constant |= ((uint64_t)const_int_bits(&e->sub->value, m.type->flags) & mask) << shift;
  }
  if (t.constants) gen_assign(int_constant(ut, (int64_t)constant), place(t, offset), ut);
  for (int i = u.first; i < u.end; i++) {
    const StructMember &m = d->members[i];
    const ConstList *e = member_element(cursor, i);
    if (!e || !is_computed(e->sub) || m.bit_width <= 0) continue;
    ExprNode *tree = e->sub->tree;
    gen_ic(tree, 0, 0);
    Operand v = convert_value(tree->result_operand, op_type(tree->type), ut);
    free_temp(bitfield_insert(place(t, offset), ut, bits, m.bit_offset, m.bit_width, v));
  }
}

// Members in order at their places; padding is left alone.
void init_struct(const Target &t, int64_t offset, const Type *type, const ConstList *list) {
  const StructDecl *d = type->members;
  if (!d) return;
  int64_t running = 0;
  const ConstList *cursor = list;
  for (int i = 0; i < d->count;) {
    const StructMember &m = d->members[i];
    Unit u = unit_at(d, i);
    int64_t align = m.align > 0 ? m.align : 1;
    int64_t at = (running + align - 1) / align * align;
    if (m.bit_width >= 0) {
      init_bitfields(t, offset + at, d, u, cursor);
    } else {
      const ConstList *e = member_element(cursor, i);
      init_object(t, offset + at, m.type, e ? e->sub : nullptr);
    }
    running = at + u.size;
    i = u.end;
  }
}

// The member the list names; a bit-field member is a unit of its own.
void init_union(const Target &t, int64_t offset, const Type *type, const ConstList *list) {
  const StructDecl *d = type->members;
  int64_t done = 0;
  if (list && d && list->index >= 0 && list->index < d->count) {
    int i = list->index;
    const Type *mt = d->members[i].type;
    if (d->members[i].bit_width >= 0) {
      const ConstList *cursor = list;
      init_bitfields(t, offset, d, Unit{i, i + 1, type_size(mt), mt}, cursor);
    } else {
      init_object(t, offset, mt, list->sub);
    }
    done = type_size(mt);
  }
  if (t.constants) zero_range(t, offset + done, type_size(type) - done);
}

void init_object(const Target &t, int64_t offset, const Type *type, const ConstList *init) {
  if (!is_aggregate(type)) {
    init_scalar(t, offset, type, init);
    return;
  }
  if (is_computed(init)) {  // a struct or union given by an expression
    assign_expression(t, offset, type, init->tree);
    return;
  }
  if (!init) {
    if (t.constants) zero_range(t, offset, type_size(type));
    return;
  }
  switch (code(type)) {
    case ARRAY: init_array(t, offset, type, init); return;
    case STRUCT: init_struct(t, offset, type, init); return;
    case UNION: init_union(t, offset, type, init); return;
  }
}

const Type *element_type(const Type *t, int64_t index) {
  if (!t) return nullptr;
  if (code(t) == ARRAY) return t->next;
  if ((code(t) != STRUCT && code(t) != UNION) || !t->members) return nullptr;
  if (index < 0 || index >= t->members->count) return nullptr;
  return t->members->members[index].type;
}

// The bytes of the leaves only code can evaluate.
int64_t computed_bytes(const Type *t, const ConstList *init) {
  if (!t || !init) return 0;
  if (is_computed(init)) return type_size(t);
  int64_t n = 0;
  for (const ConstList *e = init; e; e = e->next)
    if (e->sub) n += computed_bytes(element_type(t, e->index), e->sub);
  return n;
}

// A copy of the list without its computed leaves (and the elements left
// empty by dropping them).
ConstList *constant_part(const ConstList *list) {
  ConstList *first = nullptr, **tail = &first;
  for (const ConstList *l = list; l; l = l->next) {
    if (is_computed(l)) continue;
    ConstList *c = new_clist();
    c->value = l->value;
    c->index = l->index;
    if (l->sub) {
      c->sub = constant_part(l->sub);
      if (!c->sub) {
        delete c;
        continue;
      }
    }
    *tail = c;
    tail = &c->next;
  }
  return first;
}

// An anonymous constant object of type `t` holding the constant part.
Var *constant_copy(const Type *t, const ConstList *init) {
  Type *ct = copy_type(t);
  Type *inner = ct;
  while (code(inner) == ARRAY && inner->next) inner = inner->next;
  inner->flags |= CONST;
  Var *s = add_var(empty_string, ct, STATIC, constant_part(init));
  s->flags |= VAR_DEFINED;
  return s;
}

}  // namespace

void init_automatic(Var *v, const ConstList *init) {
  if (!init) return;
  const Type *t = v->type;
  Target target{v, type_align(t), true};
  if (!is_aggregate(t) || is_computed(init)) {
    init_object(target, 0, t, init);
    return;
  }
  InitStats stats;
  stats.non_constant_bytes = computed_bytes(t, init);
  if (init_by_static_copy(t, stats)) {
    Operand from{};
    from.flags = VAROBJ;
    from.var = constant_copy(t, init);
    gen_assign(from, place(target, 0), t);
    target.constants = false;
  }
  init_object(target, 0, t, init);
}

void init_local(Var *v) { init_automatic(v, v->clist); }
